#pragma once
// The daily automatic backup into the folder the settings name, and the
// folders of cloud-storage programs offered as backup targets.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app.h"

namespace quova {

inline constexpr std::int64_t kAutoBackupInterval = 86'400'000;  // ms
inline constexpr std::chrono::seconds kAutoBackupCheckPeriod{3600};

// Due 24 hours after the last success, and whenever the last success lies in
// the future: a clock that was once wrong must not stop backups for years.
bool auto_backup_due(std::int64_t last, std::int64_t now);

// Writes the automatic backup when one is due and records the outcome in the
// settings table. Never fails.
void run_auto_backup_if_due(App& app);
void run_auto_backup_if_due(App& app, std::int64_t now);

// Forever: a check, then an hour's sleep.
[[noreturn]] void auto_backup_loop(App& app);

// {lastAt, lastPath, lastError}, each null when unknown.
Json auto_backup_status(App& app);

struct CloudFolder {
  std::string name;
  std::string path;
};
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
// The cloud folders found under `home` and in the environment, in a fixed order,
// each folder once. No home: none.
std::vector<CloudFolder> cloud_folders(const std::optional<std::filesystem::path>& home,
                                       const EnvironmentReader& environment);
std::vector<CloudFolder> cloud_folders();
Json cloud_folders_to_json(const std::vector<CloudFolder>& folders);

}  // namespace quova
