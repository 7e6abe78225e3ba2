/*
 * Every computation turns the board's window size into board units by dividing by its zoom and
 * takes the screen-constant frame, kBoardFrame / zoom, off each side. Stored values pass through
 * usable_zoom and usable_board_size first, so a damaged row cannot produce NaN or infinity. The
 * cascade walks a diagonal from a fixed start until no note's corner is near, then clamps the spot
 * into the frame; the helpers that read the store fall back to an empty board, no board or zoom 1
 * when the read fails.
 */
#include "boards/board_geometry.h"

#include <algorithm>
#include <cmath>

#include "model/places.h"
#include "store/store.h"

namespace quova {

namespace {

// Where the first note of an empty board goes, inside the frame.
constexpr double kCascadeLeft = 24;
constexpr double kCascadeTop = 48;
constexpr double kCascadeStepX = 30;
constexpr double kCascadeStepY = 26;
constexpr double kCascadeWrap = 60;
// A spot counts as taken when a note's corner is this close on both axes.
constexpr double kTakenWithin = 12;
constexpr int kCascadeTries = 40;

bool spot_taken(const std::vector<Point>& taken, double x, double y) {
  return std::any_of(taken.begin(), taken.end(), [&](const Point& p) {
    return std::abs(p.x - x) < kTakenWithin && std::abs(p.y - y) < kTakenWithin;
  });
}

// Rejects NaN, infinities, zero and negatives.
bool usable(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

double usable_zoom(double zoom) { return usable(zoom) ? zoom : 1.0; }

Size usable_board_size(const Board& board) {
  return {usable(board.w) ? board.w : kMinBoardWidth, usable(board.h) ? board.h : kMinBoardHeight};
}

// fmin and fmax on purpose: a place that is not a number gives the frame
// instead of spreading NaN into the stored row.
Point clamp_on_board(const Board& board, double x, double y, double w, double h) {
  const double zoom = usable_zoom(board.zoom);
  const Size inside = usable_board_size(board);
  const double m = kBoardFrame / zoom;
  // Example with the 14 px frame: a 760-wide board at zoom 2 is 380 units wide and m = 7; a
  // 200-wide note gets right = 173, a 400-wide one right = max(-27, 7) = 7.
  const double right = std::fmax(inside.w / zoom - m - w, m);
  const double bottom = std::fmax(inside.h / zoom - m - h, m);
  return {std::fmin(std::fmax(x, m), right), std::fmin(std::fmax(y, m), bottom)};
}

Point board_cascade_spot(const Board& board, const std::vector<Point>& taken, double w, double h) {
  const double zoom = usable_zoom(board.zoom);
  const Size inside = usable_board_size(board);
  const double m = kBoardFrame / zoom;
  const Point start{kCascadeLeft + m, kCascadeTop + m};
  const double right = inside.w / zoom - m;
  const double bottom = inside.h / zoom - m;
  Point spot = start;
  if (!taken.empty()) {
    for (int tries = 0; tries < kCascadeTries && spot_taken(taken, spot.x, spot.y); ++tries) {
      spot.x += kCascadeStepX;
      // Each step goes 30 right and 26 down; once the note would pass the right or bottom edge, it
      // restarts at the top row, shifted right by spot.x modulo 60, a value in [0, 60). After 40
      // tries the last spot is used even if taken.
      bool wrap = w + spot.x > right;
      if (!wrap) {
        spot.y += kCascadeStepY;
        wrap = h + spot.y > bottom;
      }
      if (wrap) spot = {start.x + std::fmod(spot.x, kCascadeWrap), start.y};
    }
  }
  return clamp_on_board(board, spot.x, spot.y, w, h);
}

Point board_cascade_spot(Core& core, const Board& board, double w, double h) {
  std::vector<Point> taken;
  try {
    for (const Note& note : query_board_notes(core, board.id)) taken.push_back({note.x, note.y});
  } catch (const std::exception&) {
    taken.clear();  // an unreadable board is treated as an empty one
  }
  return board_cascade_spot(board, taken, w, h);
}

Point board_point_on_screen(const Board& board, const Note& note) {
  const double zoom = usable_zoom(board.zoom);
  return {within_reach(board.x + note.x * zoom), within_reach(board.y + note.y * zoom)};
}

double limit_note_scale(double scale) {
  // Without this check, fmax would turn NaN into 0.5.
  if (std::isnan(scale)) return 1.0;
  return std::fmin(3.0, std::fmax(0.5, scale));
}

std::optional<NoteOnBoard> board_of_note(Core& core, const Note& note) {
  if (!note.boardId) return std::nullopt;
  try {
    auto board = get_board_row(core, *note.boardId);
    if (!board) return std::nullopt;
    return NoteOnBoard{*board, board_point_on_screen(*board, note)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

double effective_note_scale(Core& core, const Note& note) {
  auto on_board = board_of_note(core, note);
  return note.scale * (on_board ? usable_zoom(on_board->board.zoom) : 1.0);
}

}  // namespace quova
