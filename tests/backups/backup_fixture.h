#pragma once
// A program on fakes with a few records in its store, and small helpers for
// the files backups are written to.

#include <filesystem>
#include <string>

#include "backups/backup_file.h"
#include "support/test_app.h"

namespace quova::testing {

// A board, two notes pinned on it with a link between them, a loose note on
// every desktop, a trashed note, and settings that differ from the defaults.
BackupFile sample_backup();

// Puts `backup`'s records and settings into the store as they are.
void store_backup_records(Core& core, const BackupFile& backup);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
// File names in `dir`, sorted; none when it is missing.
std::vector<std::string> names_in(const std::filesystem::path& dir);

}  // namespace quova::testing
