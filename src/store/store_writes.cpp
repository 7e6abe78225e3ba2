// Writes: whole-record upserts, settings rows, and the read-change-write of one
// existing record inside a single transaction.

#include "store/statements.h"
#include "store/store.h"

namespace quova {

namespace {

// IMMEDIATE takes the write lock before the read, so no other connection can
// slip a write in between the read and the UPDATE.
constexpr std::string_view kBeginForChange = "BEGIN IMMEDIATE";

// Reads the record, lets `change` edit a copy, and writes back every column but
// id and created_at with an UPDATE that cannot create a row.
template <class Record, class Read, class Bind>
Record modify_record(Core& core, const std::string& id,
                     const std::function<void(Connection&, Record&)>& change, const char* what, Read read,
                     std::string_view update_sql, int parameters, Bind bind) {
  return core.with_db([&](Connection& conn) {
    Transaction tx(conn, kBeginForChange);
    std::optional<Record> stored = read(conn, id);
    if (!stored) throw Error(std::string(what) + " " + id + " not found");
    Record record = *stored;
    change(conn, record);
    record.id = stored->id;
    record.createdAt = stored->createdAt;
    Statement stmt = prepare_checked(conn, update_sql, parameters);
    bind(stmt, record);
    stmt.run();
    tx.commit();
    return record;
  });
}

}  // namespace

void save_note(Core& core, const Note& note) {
  core.with_db([&](Connection& conn) { upsert_note_row(conn, note); });
}

void save_board(Core& core, const Board& board) {
  core.with_db([&](Connection& conn) { upsert_board_row(conn, board); });
}

void save_link(Core& core, const Link& link) {
  core.with_db([&](Connection& conn) { insert_link_row(conn, link); });
}

void set_setting_in(Connection& conn, const std::string& key, const std::string& value) {
  Statement stmt = prepare_checked(
      conn, "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2", 2);
  stmt.bind(1, key);
  stmt.bind(2, value);
  stmt.run();
}

void set_setting(Core& core, const std::string& key, const std::string& value) {
  core.with_db([&](Connection& conn) { set_setting_in(conn, key, value); });
}

Note change_note(Core& core, const std::string& id, const std::function<void(Connection&, Note&)>& change) {
  return modify_record<Note>(core, id, change, "note", read_note_in, kUpdateNoteSql, 24, bind_note);
}

Note modify_note(Core& core, const std::string& id, const std::function<void(Note&)>& change) {
  return change_note(core, id, [&](Connection&, Note& note) { change(note); });
}

Board modify_board(Core& core, const std::string& id, const std::function<void(Board&)>& change) {
  auto edit = [&](Connection&, Board& board) { change(board); };
  return modify_record<Board>(core, id, edit, "board", read_board_in, kUpdateBoardSql, 16, bind_board);
}

}  // namespace quova
