#pragma once
// The names backups are written under, and this computer's name in them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quova {

inline constexpr std::string_view kBackupsFolder = "Quova Notes Backups";
inline constexpr std::string_view kManualBackupPrefix = "Quova Notes backup";
inline constexpr std::string_view kAutoBackupPrefix = "Quova Notes auto-backup";
inline constexpr std::string_view kSafetyFolder = "Safety backups";
inline constexpr std::string_view kSafetyPrefix = "Before restore";

bool valid_utf8(std::string_view text);

// COMPUTERNAME when set (even empty), else HOSTNAME, else the host name the
// system reports, else "This computer". Values that are not UTF-8 count as unset.
std::string device_name();

// The moment in local time as "YYYY-MM-DD HH.MM"; the decimal milliseconds when
// it has no local date.
std::string backup_date_text(std::int64_t ms);

// "{prefix} {date}.json", or "{prefix} {date} ({n}).json" for n > 1.
std::string backup_file_name(std::string_view prefix, std::string_view date, int n);

// Where a backup name of `prefix` stands in time: its date text and its counter
// (1 without one). None for a name of another form.
struct BackupNameOrder {
  std::string date;
  int counter = 1;
  auto operator<=>(const BackupNameOrder&) const = default;
};
std::optional<BackupNameOrder> backup_name_order(std::string_view file_name, std::string_view prefix);

}  // namespace quova
