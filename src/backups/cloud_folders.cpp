// Folders of cloud-storage programs, offered as places for the daily backup.
// Only candidates that can exist on this system are looked at: folders under
// the home folder and absolute paths named by the environment.

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "backups/auto_backup.h"
#include "backups/backup_names.h"

namespace quova {

namespace fs = std::filesystem;

namespace {

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// One folder however it is spelled: "OneDrive/", "./OneDrive" and "OneDrive"
// are the same entry.
fs::path comparable(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

void push_cloud_folder(std::vector<CloudFolder>& list, std::string name, const fs::path& path) {
  if (!is_folder(path)) return;
  const fs::path wanted = comparable(path);
  for (const CloudFolder& entry : list)
    if (comparable(entry.path) == wanted) return;
  list.push_back({std::move(name), path.string()});
}

// A cloud-storage entry's name and folder, by the first rule its name meets.
std::optional<std::pair<std::string, fs::path>> cloud_storage_entry(const std::string& name, const fs::path& p) {
  if (name.starts_with("GoogleDrive-")) {
    fs::path drive = p / "My Drive";
    return std::pair{"Google Drive (" + name.substr(12) + ")", is_folder(drive) ? drive : p};
  }
  if (name.size() > 23 && name.starts_with("OneDrive-SharedLibraries")) return std::nullopt;
  if (name.starts_with("OneDrive-")) {
    std::string rest = name.substr(9);
    return std::pair{rest == "Personal" ? std::string("OneDrive") : "OneDrive (" + rest + ")", p};
  }
  if (name.starts_with("Dropbox")) return std::pair{std::string("Dropbox"), p};
  if (name.starts_with("Box")) return std::pair{std::string("Box"), p};
  return std::nullopt;
}

std::vector<std::string> entry_names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (valid_utf8(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return fs::path(entry->pw_dir);
  return std::nullopt;
}

}  // namespace

std::vector<CloudFolder> cloud_folders(const std::optional<fs::path>& home, const EnvironmentReader& environment) {
  std::vector<CloudFolder> list;
  if (!home) return list;
  const fs::path storage = *home / "Library/CloudStorage";
  for (const std::string& name : entry_names(storage)) {
    if (auto entry = cloud_storage_entry(name, storage / name))
      push_cloud_folder(list, std::move(entry->first), entry->second);
  }
  push_cloud_folder(list, "iCloud Drive", *home / "Library/Mobile Documents/com~apple~CloudDocs");
  // Only an absolute path is a folder here; anything else (a drive letter from
  // another system) names nothing on this one.
  auto from_environment = [&](const char* variable, std::string name) {
    auto value = environment(variable);
    if (value && valid_utf8(*value) && fs::path(*value).is_absolute())
      push_cloud_folder(list, std::move(name), fs::path(*value));
  };
  from_environment("OneDriveConsumer", "OneDrive");
  from_environment("OneDriveCommercial", "OneDrive (work)");
  from_environment("OneDrive", "OneDrive");
  push_cloud_folder(list, "Google Drive", *home / "Google Drive");
  push_cloud_folder(list, "iCloud Drive", *home / "iCloudDrive");
  push_cloud_folder(list, "Dropbox", *home / "Dropbox");
  push_cloud_folder(list, "Box", *home / "Box");
  push_cloud_folder(list, "OneDrive", *home / "OneDrive");
  return list;
}

std::vector<CloudFolder> cloud_folders() {
  return cloud_folders(home_folder(), [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

Json cloud_folders_to_json(const std::vector<CloudFolder>& folders) {
  return json_array(folders, [](const CloudFolder& f) {
    Json out = Json::object();
    out["name"] = f.name;
    out["path"] = f.path;
    return out;
  });
}

}  // namespace quova
