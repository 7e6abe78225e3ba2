/*
 * Makes a new note from the user's settings, decides where it lands, stores it and then announces
 * it. create_note runs new_placed_note, save_note and show_new_note in that order, so the note is
 * stored before any window or event refers to it. The board is the one named by id; failing that,
 * unless `loose`, the topmost unfolded board shown on this desktop under the cursor; failing that,
 * the note goes loose on the current desktop at a spot under the cursor. A note on a board gets no
 * window of its own here, only "data-changed" and a pinned event naming its board.
 */
#include "notes/create_note.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "boards/board_geometry.h"
#include "boards/board_links.h"
#include "core/announce.h"
#include "core/clock.h"
#include "core/ids.h"
#include "desktops/desktops.h"
#include "notes/note_spots.h"
#include "notes/note_windows.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace {

// The note's top strip sits this many board units above a point it is made at.
constexpr double kStripAbovePoint = 20;

// Half-open on the right and bottom: with x 100 and w 200, a cursor at x 300 is outside. The box
// is in cursor coordinates, not board units.
bool contains(const Board& board, Point p) {
  return board.x <= p.x && p.x < board.x + board.w && board.y <= p.y && p.y < board.y + board.h;
}

// The board that takes a note made with no board named: the last one in list
// order (the one drawn on top) that is unfolded, shown on this desktop and under
// the cursor.
std::optional<Board> board_under_cursor(App& app, Point cursor) {
  std::vector<Board> boards;
  try {
    boards = query_boards(app.core());
  } catch (const std::exception&) {
    return std::nullopt;  // boards that cannot be read take no notes
  }
  const auto list = read_desktop_list(app.platform().registry);
  // Walks the list backwards so the last board in list order, the one drawn on top, wins where
  // boards overlap.
  for (auto it = boards.rbegin(); it != boards.rend(); ++it) {
    if (it->collapsed) continue;
    if (!shows_here(resolve_desktop(it->placement, it->desktop, list))) continue;
    if (contains(*it, cursor)) return *it;
  }
  return std::nullopt;
}

Point spot_on_board(App& app, const Board& board, const std::optional<std::pair<double, double>>& at,
                    Point cursor, Size size) {
  // `at` is already in board units: the note is centred on it horizontally and its top sits 20
  // units above it, then clamp_on_board keeps it inside the board.
  if (at) return clamp_on_board(board, at->first - size.w / 2, at->second - kStripAbovePoint, size.w, size.h);
  // A named board may be folded or away from the cursor, so this is checked again here. The cursor
  // is turned into board units: board x 100, zoom 2 and cursor x 300 give (300 − 100) / 2 = 100,
  // minus half the note's width.
  if (!board.collapsed && contains(board, cursor)) {
    return clamp_on_board(board, (cursor.x - board.x) / board.zoom - size.w / 2,
                          (cursor.y - board.y) / board.zoom - kStripAbovePoint, size.w, size.h);
  }
  // With neither a point nor the cursor over the board, the note takes the board's next cascade
  // spot.
  return board_cascade_spot(app.core(), board, size.w, size.h);
}

Note place_on_board(App& app, Note note, const Board& board, const std::optional<std::pair<double, double>>& at,
                    Point cursor) {
  Point spot = spot_on_board(app, board, at, cursor, note_window_size(note));
  note.boardId = board.id;
  note.x = spot.x;
  note.y = spot.y;
  return note;
}

Note place_loose(App& app, Note note, Point cursor) {
  // Only a loose note gets a desktop; a boarded note follows its board and keeps desktop empty.
  note.desktop = desktop_for_note_here(app);
  Point spot = new_note_spot(cursor, monitor_at(app, cursor), note_window_size(note));
  note.x = spot.x;
  note.y = spot.y;
  return note;
}

void show_loose_note(App& app, const Note& note, bool focus) {
  const std::string label = note_label(note.id);
  float_briefly(app, label);
  try {
    open_note_window(app, note, "slap", focus);
  } catch (...) {
    // The note is stored: the lists must learn of it even though its window
    // failed, or a retry would make a second one.
    emit_data_changed(app);
    // Rethrows the window error after announcing, so the caller still sees that the window failed.
    throw;
  }
  emit_data_changed(app);
}

}  // namespace

std::string pen_ink(const std::string& pen) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kInks{{
      {"handwriting", "graphite"},
      {"blockcaps", "graphite"},
      {"ballpoint", "blue"},
      {"pencil", "pencil"},
      {"fountain", "navy"},
  }};
  for (const auto& [name, ink] : kInks) {
    if (name == pen) return std::string(ink);
  }
  // A pen missing from the table, including an empty one, writes in "black".
  return "black";
}

Note new_note_record(const Settings& settings, std::string id, std::int64_t now) {
  Note note;
  note.id = std::move(id);
  note.color = settings.defaultColor;
  note.pen = settings.defaultPen;
  // An empty defaultInk means the ink follows the pen: pen "ballpoint" gives "blue".
  note.ink = settings.defaultInk.empty() ? pen_ink(settings.defaultPen) : settings.defaultInk;
  note.textSize = settings.defaultTextSize;
  note.shape = settings.defaultShape;
  note.paper = settings.defaultPaper;
  note.placement = Placement::Desktop;
  note.scale = 1.0;
  note.createdAt = note.updatedAt = note.touchedAt = now;
  return note;
}

Note new_placed_note(App& app, const std::optional<std::string>& board_id,
                     const std::optional<std::pair<double, double>>& at, bool loose) {
  const Settings settings = load_settings(app.core());
  Note note = new_note_record(settings, new_id(), now_ms());
  const Point cursor = cursor_position(app);

  std::optional<Board> board;
  if (board_id) {
    board = load_board(app.core(), *board_id);
  } else if (!loose) {
    board = board_under_cursor(app, cursor);
  }
  if (board) return place_on_board(app, std::move(note), *board, at, cursor);
  return place_loose(app, std::move(note), cursor);
}

void show_new_note(App& app, const Note& note, bool focus) {
  // Only a note with no board gets a window; a boarded note is announced to its board instead.
  if (!note.boardId) return show_loose_note(app, note, focus);
  emit_data_changed(app);
  emit_note_pinned(app, *note.boardId, note.id);
}

Note create_note(App& app, const std::optional<std::string>& board_id,
                 const std::optional<std::pair<double, double>>& at, bool loose) {
  Note note = new_placed_note(app, board_id, at, loose);
  save_note(app.core(), note);
  show_new_note(app, note);
  return note;
}

}  // namespace quova
