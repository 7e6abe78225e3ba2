#include "notes/note_rows.h"

#include "store/statements.h"
#include "store/store.h"

namespace quova {

std::optional<Note> read_note_in(Connection& conn, const std::string& id) {
  Statement stmt = prepare_checked(conn, select_sql(kNoteColumns, "FROM notes WHERE id = ?1"), 1);
  stmt.bind(1, id);
  if (!stmt.step()) return std::nullopt;
  return note_from_row(stmt);
}

std::optional<Board> read_board_in(Connection& conn, const std::string& id) {
  Statement stmt = prepare_checked(conn, select_sql(kBoardColumns, "FROM boards WHERE id = ?1"), 1);
  stmt.bind(1, id);
  if (!stmt.step()) return std::nullopt;
  return board_from_row(stmt);
}

void update_note_in(Connection& conn, const Note& note) {
  Statement stmt = prepare_checked(conn, kUpdateNoteSql, 24);
  bind_note(stmt, note);
  stmt.run();
  if (conn.changes() == 0) throw Error("note " + note.id + " not found");
}

Note change_note(Core& core, const std::string& id, const std::function<void(Connection&, Note&)>& change) {
  return in_write_transaction(core, [&](Connection& conn) {
    std::optional<Note> stored = read_note_in(conn, id);
    if (!stored) throw Error("note " + id + " not found");
    Note note = *stored;
    change(conn, note);
    note.id = stored->id;
    note.createdAt = stored->createdAt;
    update_note_in(conn, note);
    return note;
  });
}

}  // namespace quova
