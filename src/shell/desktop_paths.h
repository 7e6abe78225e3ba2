#pragma once
// Where the program keeps its files on a freedesktop system, from the usual
// environment variables (a relative value is ignored, as the base-directory
// rules ask).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quova {

inline constexpr const char* kAppId = "com.ravix.wobbin";

// Reads one environment variable; none when unset or empty.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_env();

// $XDG_DATA_HOME/com.ravix.wobbin, else ~/.local/share/com.ravix.wobbin. Throws
// Error when no home folder is known.
std::filesystem::path app_data_dir_from(const EnvLookup& env);
// $XDG_CACHE_HOME/com.ravix.wobbin, else ~/.cache/com.ravix.wobbin. Throws
// Error when no home folder is known.
std::filesystem::path app_cache_dir_from(const EnvLookup& env);
// $XDG_RUNTIME_DIR, else the application-data folder.
std::filesystem::path runtime_dir_from(const EnvLookup& env);
// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::filesystem::path autostart_dir_from(const EnvLookup& env);

}  // namespace quova
