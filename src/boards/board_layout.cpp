/*
 * Resizing computes the new size and zoom without side effects, writes only w, h and zoom to the
 * row, and posts the window resize to the main thread without waiting. Tidying reads the board's
 * notes, computes spots in rows that wrap at the board's right frame, and writes only each note's
 * x and y inside one immediate transaction. Resize announces only the board's change, tidy only
 * that data changed.
 */
#include "boards/board_layout.h"

#include <cmath>

#include "boards/board_window.h"
#include "core/announce.h"
#include "core/error.h"
#include "model/places.h"
#include "store/statements.h"
#include "store/store.h"

namespace quova {

namespace {

constexpr double kMinZoom = 0.3;
constexpr double kMaxZoom = 3;
constexpr double kTidyLeft = 22;
constexpr double kTidyTop = 52;
constexpr double kTidyGap = 22;

// Only the three columns a resize changes: the rest of the row may be newer
// than the copy read for the resize.
void store_size(App& app, const std::string& id, const BoardSize& size) {
  app.core().with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, "UPDATE boards SET w = ?2, h = ?3, zoom = ?4 WHERE id = ?1", 4);
    stmt.bind(1, id);
    stmt.bind(2, size.w);
    stmt.bind(3, size.h);
    stmt.bind(4, size.zoom);
    stmt.run();
  });
}

void size_window_now(App& app, const std::string& label, double w, double h) {
  if (!app.shell().has_window(label)) return;
  try {
    app.shell().post_main([&app, label, w, h] {
      try {
        app.shell().set_inner_size(label, w, h);
      } catch (const std::exception&) {
      }
    });
  } catch (const std::exception&) {
  }
}

}  // namespace

BoardSize resized_board(const Board& board, double w, double h, bool proportional) {
  const Size stored = usable_board_size(board);
  const double zoom = usable_zoom(board.zoom);
  // Each side is floored on its own and the zoom is kept, so the aspect may change.
  if (!proportional) return {within_reach(std::fmax(w, kMinBoardWidth)), within_reach(std::fmax(h, kMinBoardHeight)), zoom};
  // The scale is the mean of the two ratios: 760 x 520 at zoom 1 resized to 1140 x 520 gives k =
  // (1.5 + 1) / 2 = 1.25, so 950 x 650 at zoom 1.25.
  double k = (w / stored.w + h / stored.h) / 2;
  k = std::fmax(k, kMinBoardWidth / stored.w);
  k = std::fmax(k, kMinBoardHeight / stored.h);
  k = std::fmax(k, kMinZoom / zoom);
  // The upper zoom limit comes last, so it wins over the minimum size.
  k = std::fmin(k, kMaxZoom / zoom);
  return {within_reach(stored.w * k), within_reach(stored.h * k), zoom * k};
}

std::vector<Point> tidy_spots(const Board& board, const std::vector<Size>& sizes) {
  const double zoom = usable_zoom(board.zoom);
  const double m = kBoardFrame / zoom;
  const double left = kTidyLeft + m;
  const double right = usable_board_size(board).w / zoom - m;
  double x = left, y = kTidyTop + m, row_height = 0;
  std::vector<Point> spots;
  for (const Size& size : sizes) {
    // A new row starts only after the first note of a row, so a note wider than the board still
    // gets a spot, overhanging the right edge.
    if (x > left && x + size.w > right) {
      y += row_height + kTidyGap;
      x = left;
      row_height = 0;
    }
    spots.push_back({x, y});
    row_height = std::fmax(row_height, size.h);
    x += size.w + kTidyGap;
  }
  return spots;
}

Board resize_board(App& app, const std::string& id, double w, double h, bool proportional) {
  Board board = load_board(app.core(), id);
  // Nothing is stored and the window is left alone.
  if (board.collapsed) return board;
  const BoardSize size = resized_board(board, w, h, proportional);
  store_size(app, id, size);
  board.w = size.w;
  board.h = size.h;
  board.zoom = size.zoom;
  size_window_now(app, board_label(id), size.w, size.h);
  emit_board_changed(app, board);
  return board;
}

void tidy_board_notes(App& app, const std::string& board_id) {
  const Board board = load_board(app.core(), board_id);
  // Read and placed in one transaction, and only the places written: a save of
  // a note's writing that comes meanwhile lands before or after, never lost.
  app.core().with_db([&](Connection& conn) {
    // BEGIN IMMEDIATE takes SQLite's write lock at the start, not at the first write.
    Transaction tx(conn, "BEGIN IMMEDIATE");
    const std::vector<Note> notes = board_notes_in(conn, board_id);
    std::vector<Size> sizes;
    for (const Note& note : notes) sizes.push_back(note_window_size(note));
    const std::vector<Point> spots = tidy_spots(board, sizes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      Statement place = prepare_checked(conn, "UPDATE notes SET x = ?2, y = ?3 WHERE id = ?1", 3);
      place.bind(1, notes[i].id);
      place.bind(2, spots[i].x);
      place.bind(3, spots[i].y);
      place.run();
    }
    tx.commit();
  });
  emit_data_changed(app);
}

}  // namespace quova
