#pragma once
// Taking, writing, pruning and reading backup files.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "backups/backup_file.h"
#include "core/app.h"
#include "core/core.h"

namespace quova {

struct BackupSummary {
  std::string path;
  std::int64_t createdAt = 0;
  std::string device;
  std::size_t notes = 0;    // without deletedAt
  std::size_t boards = 0;
  std::size_t trashed = 0;  // with deletedAt
  bool thisComputer = false;
};
BackupSummary backup_summary(const BackupFile& backup, const std::filesystem::path& path);
Json summary_to_json(const BackupSummary& summary);

// Held by everything that writes or prunes backups: the daily thread, a check
// started by a settings change, the commands and the safety copy may overlap.
std::unique_lock<std::recursive_mutex> lock_backup_writes();

// A snapshot of the store now, one read at a time.
BackupFile build_backup(Core& core, std::string device);

// Writes through a temporary file next to the target, flushed and renamed over
// it; a failed write removes the temporary file and leaves the target alone.
void write_backup_file(const std::filesystem::path& path, const BackupFile& backup);

// Writes into `dir` as "{prefix} {date}.json", never over an existing file (a
// second one in the same minute is "… (2).json"); returns the path written.
// Temporary files that killed writes left in `dir` go first.
std::filesystem::path write_backup_as_new(const std::filesystem::path& dir, std::string_view prefix,
                                          const BackupFile& backup);

// Into the folder's "Quova Notes Backups" folder (or the folder itself when it
// is one); an automatic backup also prunes the automatic ones to the setting.
BackupSummary write_backup_to_folder(App& app, const std::filesystem::path& folder, bool automatic);

// Deletes the temporary files of the program's backups ("{prefix} … .json.part"
// of a backup, automatic backup or safety copy) that were last written an hour
// or more before `now`. Never fails.
void remove_stale_parts(const std::filesystem::path& dir, std::filesystem::file_time_type now);

// Deletes the oldest regular files named "{prefix} {date}[ (n)].json" in `dir`
// beyond the newest `keep`, ordered by date and counter. Never fails.
void prune_backups(const std::filesystem::path& dir, std::string_view prefix, std::size_t keep);

// Reads and parses a backup file: "reading {}" when it cannot be read, is not
// UTF-8 or is too large to be one.
BackupFile read_backup_file(const std::filesystem::path& path);

// The manual commands take absolute paths only: a relative one would land
// wherever the program happened to start. A path holding NUL is refused.
std::filesystem::path absolute_path_argument(const std::string& text);
// Throws when `text` holds a NUL character, which no file name can.
void refuse_nul_in_path(std::string_view text);

}  // namespace quova
