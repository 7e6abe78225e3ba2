#pragma once
// Opening wobbin.db and bringing its schema to the current version.

#include <cstdint>
#include <filesystem>

#include "store/sqlite.h"

namespace quova {

inline constexpr std::int64_t kSchemaVersion = 4;

// Opens or creates the file (WAL, foreign keys on, busy time-out 5000 ms, a
// page cache of up to 16 MiB, the search's holds_text() function).
// Throws "opening database" over the SQLite error when the file cannot be opened,
// or over "{path} is read-only" when it can only be read.
Connection open_database(const std::filesystem::path& path);

// Runs the missing migration steps, each in its own transaction; a failing step
// is rolled back and reported as "running migration {k}" over the SQLite error.
// Then makes the list indexes that are missing, without changing the version
// ("creating the list indexes" over the SQLite error). A file of a version
// this program never wrote (negative, or above 5) is left as it is.
void run_migrations(Connection& conn);

}  // namespace quova
