#pragma once
// The backup file: one JSON object holding every board, note (trashed ones
// too) and link, and the settings. Written pretty (two spaces, keys in order,
// no newline at the end); read strictly, with the reader's message and the
// place in the file when something is wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "model/settings.h"

namespace quova {

inline constexpr std::string_view kBackupApp = "quova-notes";
inline constexpr std::string_view kOlderBackupApp = "wobin-notes";
inline constexpr std::uint32_t kBackupVersion = 3;
inline constexpr std::uint32_t kOldestReadableVersion = 2;

struct BackupFile {
  std::string app{kBackupApp};
  std::uint32_t version = kBackupVersion;
  std::int64_t createdAt = 0;
  std::string device;
  std::vector<Board> boards;
  std::vector<Note> notes;
  std::vector<Link> links;
  std::optional<Settings> settings;
};

Json backup_to_json(const BackupFile& backup);
// The file's bytes. Throws Error when a record holds a number that is not
// finite: JSON has no such number, and a file holding null in its place could
// never be restored.
std::string backup_text(const BackupFile& backup);

// Throws Error with the texts users see:
//   that file isn't a Quova Notes backup ({reader's message} at line L column C)
//   that file isn't a Quova Notes backup
//   that backup is from an older version; make it again with the newer app
BackupFile parse_backup(std::string_view text);

}  // namespace quova
