/*
 * Runs the automatic backup. A background loop checks once per period whether a day has passed
 * since the last recorded success, and if the settings name a folder it writes a backup there.
 * Each outcome goes into three settings keys: the time, the path and the error text.
 * auto_backup_status reads these back, giving null for a value that is missing or unreadable.
 * Settings reads and writes swallow store errors, so the loop keeps going.
 */
#include "backups/auto_backup.h"

#include <charconv>
#include <thread>

#include "backups/backups.h"
#include "core/clock.h"
#include "core/error.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAtKey = "auto-backup-at";
constexpr const char* kPathKey = "auto-backup-path";
constexpr const char* kErrorKey = "auto-backup-error";

// A store error reads the same as an absent value.
std::optional<std::string> setting_or_none(App& app, const char* key) {
  try {
    return get_setting(app.core(), key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An optional sign, then digits only.
std::optional<std::int64_t> read_time(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::string_view digits = *text;
  const bool plus = digits.starts_with('+');
  if (plus) digits.remove_prefix(1);
  // Rejects "+" alone and "+-5". A bare leading '-' is left to from_chars, so "-5" gives -5, "+12"
  // gives 12 and "12x" gives nothing.
  if (digits.empty() || (plus && digits.starts_with('-'))) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool is_blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// A failed write is dropped.
void record(App& app, const char* key, const std::string& value) {
  try {
    set_setting(app.core(), key, value);
  } catch (const std::exception&) {
  }
}

// A folder that is not absolute, or not there, would put the backup under the
// working folder or on the root file system, where nobody looks for it.
fs::path usable_folder(const std::string& text) {
  refuse_nul_in_path(text);
  fs::path folder(text);
  if (!folder.is_absolute()) throw Error("the backup folder \"" + text + "\" is not an absolute path");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw Error("the backup folder \"" + text + "\" is not there");
  return folder;
}

}  // namespace

bool auto_backup_due(std::int64_t last, std::int64_t now) {
  if (last > now) return true;
  // The subtraction is widened to 128 bits so that a very negative last cannot overflow. With last
  // 0 and now 86,400,000, the backup is exactly due.
  return static_cast<__int128>(now) - last >= kAutoBackupInterval;
}

void run_auto_backup_if_due(App& app) { run_auto_backup_if_due(app, now_ms()); }

void run_auto_backup_if_due(App& app, std::int64_t now) {
  // Held across the whole check, so two overlapping checks write one backup.
  auto lock = lock_backup_writes();
  const Settings settings = current_settings(app);
  // A blank folder means no backup is written and nothing is recorded.
  if (is_blank(settings.autoBackupFolder)) return;
  // A missing or unreadable time counts as 0, so any now of a day or more finds a backup due.
  const std::int64_t last = read_time(setting_or_none(app, kAtKey)).value_or(0);
  if (!auto_backup_due(last, now)) return;
  try {
    BackupSummary summary = write_backup_to_folder(app, usable_folder(settings.autoBackupFolder), true);
    record(app, kAtKey, std::to_string(summary.createdAt));
    record(app, kPathKey, summary.path);
    // The empty text clears an earlier failure, which auto_backup_status then shows as null.
    record(app, kErrorKey, "");
  } catch (const std::exception& e) {
    // The time is left unchanged on failure, so the next check tries again.
    record(app, kErrorKey, error_text(e));
  }
}

void auto_backup_loop(App& app) {
  for (;;) {
    run_auto_backup_if_due(app);
    std::this_thread::sleep_for(kAutoBackupCheckPeriod);
  }
}

Json auto_backup_status(App& app) {
  Json out = Json::object();
  auto at = read_time(setting_or_none(app, kAtKey));
  out["lastAt"] = at ? Json(*at) : Json(nullptr);
  auto path = setting_or_none(app, kPathKey);
  out["lastPath"] = path ? Json(*path) : Json(nullptr);
  auto error = setting_or_none(app, kErrorKey);
  out["lastError"] = error && !error->empty() ? Json(*error) : Json(nullptr);
  return out;
}

}  // namespace quova
