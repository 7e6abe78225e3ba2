/*
 * Resolves the program's data, cache, runtime and autostart folders from an environment lookup,
 * which a caller may supply in place of process_env. Each XDG variable counts only when it holds
 * an absolute path; otherwise a folder under the home is used.
 */
#include "shell/desktop_paths.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "core/error.h"

namespace quova {

namespace {

std::optional<std::filesystem::path> absolute_var(const EnvLookup& env, const char* name) {
  auto value = env(name);
  // Unset, empty and relative values (such as ~/data) are all treated as unset.
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

std::filesystem::path home_from(const EnvLookup& env) {
  // HOME comes first, then the user's password entry; a relative pw_dir is refused as well.
  if (auto home = absolute_var(env, "HOME")) return *home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
    return user->pw_dir;
  throw Error("no home folder is known");
}

}  // namespace

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
}

std::filesystem::path app_data_dir_from(const EnvLookup& env) {
  if (auto data = absolute_var(env, "XDG_DATA_HOME")) return *data / kAppId;
  return home_from(env) / ".local" / "share" / kAppId;
}

std::filesystem::path app_cache_dir_from(const EnvLookup& env) {
  if (auto cache = absolute_var(env, "XDG_CACHE_HOME")) return *cache / kAppId;
  return home_from(env) / ".cache" / kAppId;
}

std::filesystem::path runtime_dir_from(const EnvLookup& env) {
  if (auto runtime = absolute_var(env, "XDG_RUNTIME_DIR")) return *runtime;
  // Falls back to the application-data folder itself, not to a subfolder of it.
  return app_data_dir_from(env);
}

std::filesystem::path autostart_dir_from(const EnvLookup& env) {
  if (auto config = absolute_var(env, "XDG_CONFIG_HOME")) return *config / "autostart";
  return home_from(env) / ".config" / "autostart";
}

}  // namespace quova
