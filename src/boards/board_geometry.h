#pragma once
// Board units: where a note sits on a board and how big it looks there. A
// pinned note's x and y are unscaled content pixels from the board window's
// top-left corner; the board's 14 px frame is the same on screen at every
// zoom, so in board units it is 14 / zoom wide.

#include <optional>

#include "core/core.h"
#include "model/records.h"
#include "windows/window_geometry.h"

namespace quova {

inline constexpr double kMinBoardWidth = 320;
inline constexpr double kMinBoardHeight = 240;

// The board's w and h; a side that is not a positive finite number counts as
// the minimum size.
Size usable_board_size(const Board& board);
// A zoom that is not a positive finite number (a damaged row) counts as 1, so
// no place or size computed from it turns into NaN or infinity.
double usable_zoom(double zoom);

// Keeps a w x h note inside the board's frame. A note larger than the board's
// inside sits at the frame on that axis.
Point clamp_on_board(const Board& board, double x, double y, double w, double h);

// The first free spot for a w x h note among `taken` (the top-left corners of
// the board's visible notes), clamped onto the board. Pure; see the overload.
Point board_cascade_spot(const Board& board, const std::vector<Point>& taken, double w, double h);
// The same among the board's visible live notes as stored; a store that cannot
// be read counts as an empty board.
Point board_cascade_spot(Core& core, const Board& board, double w, double h);

// Where a pinned note is drawn on the screen (logical pixels), within reach
// (model/places.h) however far out the board or the note lies.
Point board_point_on_screen(const Board& board, const Note& note);

// A note scale limited to [0.5, 3]; a value that is not a number gives 1. Used
// when a note moves between surfaces of different zoom and keeps its size on
// the screen.
double limit_note_scale(double scale);

struct NoteOnBoard {
  Board board;
  Point screen;  // where the note is drawn
};

// The board a note is pinned to, with the note's place on the screen; none when
// the note is loose, its board is gone or cannot be read.
std::optional<NoteOnBoard> board_of_note(Core& core, const Note& note);

// The note's scale times its board's zoom (1 for the zoom when the note is
// loose or its board cannot be read).
double effective_note_scale(Core& core, const Note& note);

}  // namespace quova
