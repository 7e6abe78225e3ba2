#pragma once
// Resizing a board (everything on it scaling along, or only gaining room) and
// laying its notes out in tidy rows.

#include <string>

#include "core/app.h"
#include "model/records.h"
#include "windows/window_geometry.h"

namespace quova {

struct BoardSize {
  double w = 0, h = 0, zoom = 1;
  bool operator==(const BoardSize&) const = default;
};

// The size and zoom a resize to (w, h) gives. Proportional: the board keeps its
// aspect and its content scales along, the zoom staying in [0.3, 3] even where
// that breaks the minimum size. Otherwise only room is added, never below
// 320 x 240. Pure.
BoardSize resized_board(const Board& board, double w, double h, bool proportional);

// Where tidy rows put notes of these sizes, oldest first, on the board. Pure.
std::vector<Point> tidy_spots(const Board& board, const std::vector<Size>& sizes);

// Resizes an unfolded board and its window at once; a folded board is returned
// unchanged. Errors are thrown.
Board resize_board(App& app, const std::string& id, double w, double h, bool proportional);
// Lays the board's visible notes out in rows, oldest touched first. Errors are thrown.
void tidy_board_notes(App& app, const std::string& board_id);

}  // namespace quova
