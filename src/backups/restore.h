#pragma once
// Bringing a backup back: replacing everything with it, or adding its boards,
// live notes and links under new ids.

#include <cstddef>
#include <filesystem>

#include "backups/backup_file.h"
#include "core/app.h"

namespace quova {

struct RestoreResult {
  std::size_t notes = 0;
  std::size_t boards = 0;
  std::size_t offDesktop = 0;
};
Json restore_result_to_json(const RestoreResult& result);

RestoreResult restore_backup(App& app, const std::filesystem::path& path, bool replace);

// The two modes on a backup already read (restore_backup reads the file first).
RestoreResult replace_with_backup(App& app, const BackupFile& backup);
RestoreResult merge_backup(App& app, const BackupFile& backup);

}  // namespace quova
