/*
 * Removes every link touching a note, either through the core's database or on a connection the
 * caller already holds, and announces a note being pinned to a board.
 */
#include "boards/board_links.h"

#include "core/announce.h"
#include "store/statements.h"

namespace quova {

void delete_note_links_in(Connection& conn, const std::string& note_id) {
  // The one parameter ?1 is bound once and compared with both ends, so a link is removed whichever
  // side holds the note.
  Statement stmt = prepare_checked(conn, "DELETE FROM links WHERE a = ?1 OR b = ?1", 1);
  stmt.bind(1, note_id);
  stmt.run();
}

void delete_note_links(Core& core, const std::string& note_id) {
  core.with_db([&](Connection& conn) { delete_note_links_in(conn, note_id); });
}

void emit_note_pinned(App& app, const std::string& board_id, const std::string& note_id) {
  announce(app, "note-pinned", Json{{"boardId", board_id}, {"noteId", note_id}});
}

}  // namespace quova
