/*
 * Moves notes between boards and the desktop, and deletes boards. Each note change reads, alters
 * and writes the row in one transaction through change_note; delete_board does the same for all of
 * a board's notes with in_write_transaction. Window work and announcements come after the write. A
 * note that changes surface has its scale converted by the zoom ratio, so it keeps its size on the
 * screen. Its strings are deleted in the same transaction. Pinned notes have no window of their
 * own, so pinning closes the note's window.
 */
#include "notes/note_pins.h"

#include "boards/board_geometry.h"
#include "boards/board_links.h"
#include "boards/board_window.h"
#include "core/announce.h"
#include "core/clock.h"
#include "core/error.h"
#include "desktops/desktops.h"
#include "model/places.h"
#include "notes/note_rows.h"
#include "notes/note_windows.h"
#include "notes/trash.h"
#include "store/statements.h"
#include "store/store.h"
#include "windows/drag.h"

namespace quova {

namespace {

// Screen px added to both coordinates of where the note was seen on its board when it is taken
// off.
constexpr double kTakeOffShift = 30;

// Read outside the write transaction; the positions feed board_cascade_spot, which picks the free
// spot.
std::vector<Point> spots_taken(App& app, const std::string& board_id) {
  std::vector<Point> taken;
  try {
    for (const Note& note : query_board_notes(app.core(), board_id)) taken.push_back({note.x, note.y});
  } catch (const std::exception&) {
    taken.clear();  // an unreadable board is treated as an empty one
  }
  return taken;
}

// A board on every desktop passes that placement to its notes. Any other board, hidden included,
// leaves them on a single desktop, the board's.
Placement placement_after(const Board& board) {
  return board.placement == Placement::All ? Placement::All : Placement::Desktop;
}

// The note as drawn on its board becomes a loose note of the same size on the
// screen, at the board's place on the desktops.
void leave_board(Note& n, const Board& board, Point at) {
  // Converts from the board's zoom to screen zoom 1. For example, with usable zooms 2 and 1, scale
  // 1 becomes 2, kept within the limit.
  n.scale = rescaled_note(n.scale, board.zoom, 1);
  n.boardId.reset();
  n.placement = placement_after(board);
  n.desktop = board.desktop;
  n.x = within_reach(at.x);
  n.y = within_reach(at.y);
}

// Trashed notes are not returned, so delete_board leaves them as they are. Rows come oldest first.
std::vector<Note> live_notes_of_board(Connection& conn, const std::string& board_id) {
  Statement stmt = prepare_checked(
      conn, select_sql(kNoteColumns, "FROM notes WHERE deleted_at IS NULL AND board_id = ?1 ORDER BY created_at"), 1);
  stmt.bind(1, board_id);
  std::vector<Note> notes;
  while (stmt.step()) notes.push_back(note_from_row(stmt));
  return notes;
}

void delete_board_rows(Connection& conn, const std::string& board_id) {
  // Strings go before the board row, both inside the caller's transaction.
  for (std::string_view sql : {"DELETE FROM links WHERE board_id = ?1", "DELETE FROM boards WHERE id = ?1"}) {
    Statement stmt = prepare_checked(conn, sql, 1);
    stmt.bind(1, board_id);
    stmt.run();
  }
}

}  // namespace

double rescaled_note(double scale, double from_zoom, double to_zoom) {
  // Multiplies by the old zoom and divides by the new one. For example, scale 1 moving from zoom 1
  // to a board at zoom 2 gives 0.5, which the limit keeps.
  return limit_note_scale(scale * usable_zoom(from_zoom) / usable_zoom(to_zoom));
}

Note pin_note_at(App& app, const std::string& note_id, const std::string& board_id, std::optional<Point> at) {
  const Board board = load_board(app.core(), board_id);
  // The loaded note is discarded; the row is read again inside the transaction below.
  load_note(app.core(), note_id);
  // With an explicit place no free spot is needed, so the board's notes are not read.
  const std::vector<Point> taken = at ? std::vector<Point>{} : spots_taken(app, board_id);
  const std::int64_t now = now_ms();
  Note note = change_note(app.core(), note_id, [&](Connection& conn, Note& n) {
    // Repinning on the same board keeps scale and strings. Coming from another board or from the
    // desktop rescales the note and cuts its strings.
    if (n.boardId != board_id) {
      double from_zoom = 1;
      // A loose note starts from zoom 1, and so does a note whose old board cannot be read.
      if (n.boardId)
        if (auto from = read_board_in(conn, *n.boardId)) from_zoom = from->zoom;
      delete_note_links_in(conn, n.id);
      n.scale = rescaled_note(n.scale, from_zoom, board.zoom);
    }
    // The size is taken after rescaling, so clamping and cascading use the note's new dimensions.
    const Size size = note_window_size(n);
    const Point spot =
        at ? clamp_on_board(board, at->x, at->y, size.w, size.h) : board_cascade_spot(board, taken, size.w, size.h);
    n.boardId = board_id;
    n.x = spot.x;
    n.y = spot.y;
    // Pinning also brings a hidden note back.
    n.hidden = false;
    n.touchedAt = now;
  });
  // The note's own window, if any, closes because the board now shows it.
  close_window(app, note_label(note_id));
  emit_data_changed(app);
  emit_note_pinned(app, board_id, note_id);
  return note;
}

void move_note_on_board(App& app, const std::string& id, double x, double y) {
  const Note note = load_note(app.core(), id);
  // Loose notes are refused. The board is read outside the write and used inside it only for
  // clamping.
  if (!note.boardId) throw Error("note isn't on a board");
  const Board board = load_board(app.core(), *note.boardId);
  const std::int64_t now = now_ms();
  change_note(app.core(), id, [&](Connection&, Note& n) {
    const Size size = note_window_size(n);
    // Clamped with the note's size, so the whole note stays on the board.
    const Point spot = clamp_on_board(board, x, y, size.w, size.h);
    n.x = spot.x;
    n.y = spot.y;
    n.touchedAt = now;
  });
}

Note take_note_off_board(App& app, const std::string& id) {
  const Note loaded = load_note(app.core(), id);
  const auto on_board = board_of_note(app.core(), loaded);
  // Nothing is written, and no window is opened for a loose note or one whose board is gone.
  if (!on_board) return loaded;
  const Board& board = on_board->board;
  const std::int64_t now = now_ms();
  Note note = change_note(app.core(), id, [&](Connection& conn, Note& n) {
    // Where the board shows the note, taken from the board read before the write, then shifted by
    // kTakeOffShift.
    const Point seen = board_point_on_screen(board, n);
    leave_board(n, board, {seen.x + kTakeOffShift, seen.y + kTakeOffShift});
    n.touchedAt = now;
    delete_note_links_in(conn, n.id);
  });
  float_briefly(app, note_label(id));
  open_note_window(app, note, "slap", true);
  emit_data_changed(app);
  return note;
}

Note tear_off_note(App& app, const std::string& id, Point pointer, Point grab) {
  const auto current = current_desktop(app.platform().registry);
  // With no current desktop the key stays empty.
  const std::optional<DesktopKey> current_key = current ? std::optional(current->key) : std::nullopt;
  const std::int64_t now = now_ms();
  // The window corner is the pointer minus the grab offset. For example, pointer 500,300 grabbed
  // at 40,10 gives 460,290 before within_reach.
  const Point at{within_reach(pointer.x - grab.x), within_reach(pointer.y - grab.y)};
  Note note = change_note(app.core(), id, [&](Connection& conn, Note& n) {
    std::optional<Board> board;
    if (n.boardId) board = read_board_in(conn, *n.boardId);
    if (board) {
      leave_board(n, *board, at);
      // A board with no desktop of its own hands the note the current one.
      if (!n.desktop) n.desktop = current_key;
    } else {
      // The note was loose or its board is gone: it lands on the current desktop at the pointer,
      // on that desktop only.
      n.boardId.reset();
      n.placement = Placement::Desktop;
      n.desktop = current_key;
      n.x = at.x;
      n.y = at.y;
    }
    n.touchedAt = now;
    delete_note_links_in(conn, n.id);
  });
  open_note_window(app, note, "lift", false);
  emit_data_changed(app);
  // The drag starts after the window is opened, so the window it moves exists.
  begin_drag(app, note_label(id), DragMode{grab});
  return note;
}

void delete_board(App& app, const std::string& board_id, bool keep_notes) {
  const Board board = load_board(app.core(), board_id);
  const std::int64_t now = now_ms();
  // Every note and both board rows change in one transaction, so a failure leaves the board and
  // its notes as they were.
  std::vector<Note> changed = in_write_transaction(app.core(), [&](Connection& conn) {
    std::vector<Note> notes = live_notes_of_board(conn, board_id);
    for (Note& note : notes) {
      if (keep_notes) {
        // Kept notes go to where they were drawn on the screen, with no take-off shift.
        leave_board(note, board, board_point_on_screen(board, note));
        // A hidden board hides its kept notes, and a note that was already hidden stays hidden.
        note.hidden = note.hidden || board.placement == Placement::Hidden;
        note.touchedAt = now;
      } else {
        // In the trash, still in board units, but on no board: the board is gone.
        note.boardId.reset();
        note.deletedAt = now;
      }
      upsert_note_row(conn, note);
    }
    delete_board_rows(conn, board_id);
    return notes;
  });
  // Windows are handled only after the commit. A failure for one note does not stop the rest, the
  // board window's closing or the announcement.
  for (const Note& note : changed) {
    try {
      after_restore_window(app, note);
    } catch (const std::exception&) {
      // The note is stored on the desktop; its window comes with the next start.
    }
  }
  close_window(app, board_label(board_id));
  emit_data_changed(app);
}

}  // namespace quova
