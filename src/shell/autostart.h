#pragma once
// Launch at login through an XDG autostart entry: a .desktop file named after
// the application id in the user's autostart folder.

#include <filesystem>
#include <string>

namespace quova {

// The entry's text for starting `executable`.
std::string autostart_entry(const std::filesystem::path& executable);
// The Exec value for one program path, quoted by the desktop-entry rules.
std::string desktop_exec_quote(const std::string& path);

// Writes (under a temporary name, then renamed) or removes the entry; throws Error.
void set_autostart(const std::filesystem::path& folder, const std::filesystem::path& executable, bool enabled);
// True when our entry is there and not switched off.
bool autostart_enabled(const std::filesystem::path& folder);

}  // namespace quova
