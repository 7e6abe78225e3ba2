/*
 * Implements the shared store test fixture. SetUp opens the test database, migrates it and wraps
 * the connection in a shared Core. The exec, text_of, int_of and in_transaction helpers all go
 * through Core::with_db, so they use the same connection as the code under test. The sample
 * builders fill records with fixed values and desktop keys so tests can compare whole records.
 */
#include "store_fixture.h"

#include "store/database.h"
#include "support/sample_records.h"

namespace quova::testing {

// Gives nullopt both when the query returns no row and when the first column is NULL. Only the
// first row is read.
std::optional<std::string> scalar_text(Connection& conn, const std::string& sql) {
  Statement stmt = conn.prepare(sql);
  if (!stmt.step() || stmt.kind(0) == ColumnKind::Null) return std::nullopt;
  return stmt.text(0);
}

// A query with no row throws here instead of giving a default value.
std::int64_t scalar_int(Connection& conn, const std::string& sql) {
  Statement stmt = conn.prepare(sql);
  if (!stmt.step()) throw std::runtime_error("no row: " + sql);
  return stmt.integer(0);
}

void StoreTest::SetUp() {
  Connection conn = open_database(db_path());
  // Migrations run before the connection is handed to Core, so every table exists before any test
  // code runs.
  run_migrations(conn);
  core_ = std::make_shared<Core>(std::move(conn));
}

void StoreTest::exec(const std::string& sql) {
  core_->with_db([&](Connection& conn) { conn.execute_batch(sql); });
}

std::optional<std::string> StoreTest::text_of(const std::string& sql) {
  return core_->with_db([&](Connection& conn) { return scalar_text(conn, sql); });
}

std::int64_t StoreTest::int_of(const std::string& sql) {
  return core_->with_db([&](Connection& conn) { return scalar_int(conn, sql); });
}

// sqlite3_get_autocommit returns 0 while a transaction is open. Tests use this to confirm that a
// failed write did not leave one open.
bool StoreTest::in_transaction() {
  return core_->with_db([](Connection& conn) { return sqlite3_get_autocommit(conn.get()) == 0; });
}

DesktopKey desktop_key(const std::string& uuid, std::uint32_t index) {
  // The display name is derived from the index, so index 2 gives "Desktop 2".
  return DesktopKey{"windows", uuid, index, "desktop", "Desktop " + std::to_string(index)};
}

Note sample_note(const std::string& id, std::int64_t created_at) {
  Note n = support::plain_note(id, created_at);
  n.desktop = desktop_key("AAAAAAAA-0000-0000-0000-000000000001");
  n.content = R"({"type":"doc","content":[]})";
  n.plain = "note " + id;
  n.ink = "blue";
  n.scale = 1.25;
  n.x = 100.5;
  n.y = 200;
  return n;
}

Board sample_board(const std::string& id, std::int64_t sort, std::int64_t created_at) {
  Board b = support::plain_board(id, sort, created_at);
  b.desktop = desktop_key("AAAAAAAA-0000-0000-0000-000000000001");
  return b;
}

Link sample_link(const std::string& id, const std::string& board_id, std::int64_t created_at) {
  return Link{id, board_id, "note-a", "note-b", "red", created_at};
}

}  // namespace quova::testing
