#include "store/database.h"

#include <string>

#include "store/migrations.h"
#include "store/text_match.h"

namespace quova {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                           SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
constexpr int kBusyTimeoutMs = 5000;
// Earlier builds wrote version 5, whose step made the list indexes: the same
// schema as version 4 with them.
constexpr std::int64_t kLastKnownVersion = 5;

SqliteError error_of(sqlite3* handle, int code) {
  return SqliteError(code, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
}

std::int64_t read_user_version(Connection& conn) {
  Statement stmt = conn.prepare("PRAGMA user_version");
  if (!stmt.step()) return 0;
  return stmt.integer(0);
}

// A failed step must not leave its transaction open on the connection, or every
// later statement would run inside it and be lost at close.
void roll_back_open_transaction(Connection& conn) {
  if (sqlite3_get_autocommit(conn.get())) return;
  try {
    conn.execute_batch("ROLLBACK");
  } catch (const std::exception&) {
    // The step's own error is the one worth reporting.
  }
}

void run_in_transaction(Connection& conn, const std::string& statements, const std::string& context) {
  try {
    conn.execute_batch("BEGIN; " + statements + "; COMMIT;");
  } catch (const std::exception& e) {
    roll_back_open_transaction(conn);
    throw Error::wrap(context, e);
  }
}

void run_step(Connection& conn, std::int64_t step) {
  run_in_transaction(conn, std::string(migration_step(step)) + "; PRAGMA user_version = " + std::to_string(step),
                     "running migration " + std::to_string(step));
}

}  // namespace

Connection open_database(const std::filesystem::path& path) {
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &handle, kOpenFlags, nullptr);
  // The handle is owned from here on, so a failure below closes it.
  Connection conn(handle);
  if (rc != SQLITE_OK) throw Error::wrap("opening database", error_of(handle, rc));
  // SQLite quietly opens a write-protected file read-only; every save would
  // then fail unseen, so such a file stops the start instead.
  if (sqlite3_db_readonly(handle, "main") == 1)
    throw Error::wrap("opening database", Error(path.string() + " is read-only"));
  rc = sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  if (rc != SQLITE_OK) throw Error::wrap("opening database", error_of(handle, rc));
  // A page cache that holds a file of ten thousand notes (about 6 MiB with its
  // indexes): with SQLite's 2 MiB, each full list read most pages from the file again.
  conn.execute_batch("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA cache_size = -16384;");
  add_text_match(conn);
  return conn;
}

void run_migrations(Connection& conn) {
  const std::int64_t version = read_user_version(conn);
  // Neither a negative version nor one above the last known was written by
  // this program: leave such a file alone.
  if (version < 0 || version > kLastKnownVersion) return;
  for (std::int64_t step = version + 1; step <= kSchemaVersion; ++step) run_step(conn, step);
  // Each index that exists already is passed over without a write.
  run_in_transaction(conn, std::string(list_indexes()), "creating the list indexes");
}

}  // namespace quova
