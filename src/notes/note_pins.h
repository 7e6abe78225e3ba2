#pragma once
// Notes on boards: pinning a note (by command or by dropping its window on a
// board), moving it on its board, taking it off or tearing it off, and what a
// board's notes become when the board is deleted.

#include <optional>
#include <string>

#include "core/app.h"
#include "model/records.h"
#include "windows/window_geometry.h"

namespace quova {

// A scale that keeps a note's size on the screen when it moves from a surface
// of zoom `from` to one of zoom `to`, limited to [0.5, 3] (1 when not a number).
double rescaled_note(double scale, double from_zoom, double to_zoom);

// Pins the note to the board at `at` (board units, clamped onto the board) or,
// without a place, at the board's free spot. A note from elsewhere loses its
// strings and keeps its size on the screen. Its own window closes.
Note pin_note_at(App& app, const std::string& note_id, const std::string& board_id, std::optional<Point> at);
// "note isn't on a board" for a loose note.
void move_note_on_board(App& app, const std::string& id, double x, double y);
// The note leaves its board for the desktop, 30 px right of and below where it
// was drawn; a loose note (or one whose board is gone) is returned unchanged.
Note take_note_off_board(App& app, const std::string& id);
// The note leaves its board under the pointer (`pointer` minus the grab offset
// `grab`) and its new window follows the pointer until the button is let go.
Note tear_off_note(App& app, const std::string& id, Point pointer, Point grab);
// Deletes the board and its strings; its live notes go back to the desktop
// where they were drawn (keep_notes) or to the trash, in the same transaction.
void delete_board(App& app, const std::string& board_id, bool keep_notes);

}  // namespace quova
