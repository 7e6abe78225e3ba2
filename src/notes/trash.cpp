/*
 * Moves notes into, out of and past the trash. Trashing stamps deletedAt, and restoring clears it
 * and decides where the note lands. Purging and emptying delete note rows together with their
 * links inside one write transaction. Each operation ends with emit_data_changed so lists refresh,
 * and purge and empty also sweep note pictures.
 */
#include "notes/trash.h"

#include <variant>

#include "boards/board_links.h"
#include "core/announce.h"
#include "core/clock.h"
#include "desktops/desktops.h"
#include "notes/note_leaving.h"
#include "notes/note_rows.h"
#include "notes/note_spots.h"
#include "notes/note_windows.h"
#include "store/statements.h"
#include "store/store.h"
#include "windows/note_pictures.h"

namespace quova {

namespace {

// The statements keep their exact text: links first, so no link is left
// pointing at a note that is gone.
constexpr std::string_view kDeleteTrashedLinks =
    "DELETE FROM links WHERE a IN (SELECT id FROM notes WHERE deleted_at IS NOT NULL)\n"
    "OR b IN (SELECT id FROM notes WHERE deleted_at IS NOT NULL)";
constexpr std::string_view kDeleteTrashedNotes = "DELETE FROM notes WHERE deleted_at IS NOT NULL";

}  // namespace

void trash_note(App& app, const std::string& id) {
  // The time is taken once, outside the modify callback.
  const std::int64_t now = now_ms();
  modify_note(app.core(), id, [&](Note& note) { note.deletedAt = now; });
  send_note_away(app, id, "crumple");
  emit_data_changed(app);
}

void restore_note(App& app, const std::string& id) {
  const std::int64_t now = now_ms();
  // The cursor context and desktop list are gathered before change_note, so none of that work
  // happens inside the database change.
  const NoteSpotContext here = note_spot_context(app);
  const auto desktops = read_desktop_list(app.platform().registry);
  Note note = change_note(app.core(), id, [&](Connection& conn, Note& n) {
    n.deletedAt.reset();
    n.hidden = false;
    n.touchedAt = now;
    if (n.boardId) {
      // The board lookup uses the same connection, so it sees the state inside this change.
      if (read_board_in(conn, *n.boardId)) return;  // back on its board
      n.boardId.reset();                            // x and y stay, although they were board units
    }
    // Only a note whose desktop resolves to Nowhere is moved onto the current desktop; a note
    // whose desktop still exists keeps its x and y.
    if (std::holds_alternative<Nowhere>(note_desktop(n, desktops))) default_note_spot(n, here);
  });
  try {
    after_restore_window(app, note);
  } catch (...) {
    // The row is already committed at this point, so lists are told even though the window failed;
    // the error is then passed on.
    emit_data_changed(app);  // restored all the same: the lists must show it
    throw;
  }
  emit_data_changed(app);
}

void purge_note(App& app, const std::string& id) {
  in_write_transaction(app.core(), [&](Connection& conn) {
    // Links go first in the same transaction, so a throw from either statement rolls both back.
    delete_note_links_in(conn, id);
    Statement stmt = prepare_checked(conn, "DELETE FROM notes WHERE id = ?1", 1);
    stmt.bind(1, id);
    stmt.run();
  });
  // The note is sent away only after the transaction has committed.
  send_note_away(app, id, "crumple");
  sweep_note_pictures(app);
  emit_data_changed(app);
}

std::int64_t empty_trash(App& app) {
  const std::int64_t deleted = in_write_transaction(app.core(), [](Connection& conn) {
    prepare_checked(conn, kDeleteTrashedLinks, 0).run();
    prepare_checked(conn, kDeleteTrashedNotes, 0).run();
    // This count is read right after the notes delete, the last statement run, and it becomes the
    // return value.
    return conn.changes();
  });
  sweep_note_pictures(app);
  emit_data_changed(app);
  return deleted;
}

void after_restore_window(App& app, const Note& note) {
  // These are the same three conditions that decide whether a note gets its own window.
  if (!note.boardId && !note.hidden && !note.deletedAt) {
    open_note_window(app, note, "slap", false);
  } else {
    close_window(app, note_label(note.id));
  }
}

}  // namespace quova
