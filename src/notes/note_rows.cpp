/*
 * Writes whole note rows and wraps read, change and write of one note in a single write
 * transaction.
 */
#include "notes/note_rows.h"

#include "store/statements.h"
#include "store/store.h"

namespace quova {

void update_note_in(Connection& conn, const Note& note) {
  Statement stmt = prepare_checked(conn, kUpdateNoteSql, 24);
  bind_note(stmt, note);
  stmt.run();
  // No changed row means the id matched no note.
  if (conn.changes() == 0) throw Error("note " + note.id + " not found");
}

Note change_note(Core& core, const std::string& id, const std::function<void(Connection&, Note&)>& change) {
  return in_write_transaction(core, [&](Connection& conn) {
    std::optional<Note> stored = read_note_in(conn, id);
    if (!stored) throw Error("note " + id + " not found");
    Note note = *stored;
    change(conn, note);
    // id and createdAt are restored after the callback, so a change cannot rename the note or move
    // its creation time.
    note.id = stored->id;
    note.createdAt = stored->createdAt;
    update_note_in(conn, note);
    return note;
  });
}

}  // namespace quova
