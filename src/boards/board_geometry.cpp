#include "boards/board_geometry.h"

#include <algorithm>
#include <cmath>

#include "store/store.h"

namespace quova {

namespace {

// The board page's frame, in screen pixels at every zoom.
constexpr double kFrame = 14;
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

}  // namespace

Point clamp_on_board(const Board& board, double x, double y, double w, double h) {
  const double m = kFrame / board.zoom;
  const double right = std::max(board.w / board.zoom - m - w, m);
  const double bottom = std::max(board.h / board.zoom - m - h, m);
  return {std::min(std::max(x, m), right), std::min(std::max(y, m), bottom)};
}

Point board_cascade_spot(const Board& board, const std::vector<Point>& taken, double w, double h) {
  const double m = kFrame / board.zoom;
  const Point start{kCascadeLeft + m, kCascadeTop + m};
  const double right = board.w / board.zoom - m;
  const double bottom = board.h / board.zoom - m;
  Point spot = start;
  if (!taken.empty()) {
    for (int tries = 0; tries < kCascadeTries && spot_taken(taken, spot.x, spot.y); ++tries) {
      spot.x += kCascadeStepX;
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
  return {board.x + note.x * board.zoom, board.y + note.y * board.zoom};
}

double limit_note_scale(double scale) {
  if (std::isnan(scale)) return 1.0;
  return std::min(3.0, std::max(0.5, scale));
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
  return note.scale * (on_board ? on_board->board.zoom : 1.0);
}

}  // namespace quova
