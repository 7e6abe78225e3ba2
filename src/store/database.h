#pragma once
// Opening wobbin.db and bringing its schema to the current version.

#include <cstdint>
#include <filesystem>

#include "store/sqlite.h"

namespace quova {

inline constexpr std::int64_t kSchemaVersion = 5;

// Opens or creates the file (WAL, foreign keys on, busy time-out 5000 ms, a
// page cache of up to 16 MiB, the search's holds_text() function).
// Throws "opening database" over the SQLite error when the file cannot be opened,
// or over "{path} is read-only" when it can only be read.
Connection open_database(const std::filesystem::path& path);

// Runs the missing migration steps, each in its own transaction; a failing step
// is rolled back and reported as "running migration {k}" over the SQLite error.
void run_migrations(Connection& conn);

}  // namespace quova
