#pragma once
// Folding a board into a strip and back, with the window's size animated.

#include <chrono>
#include <string>
#include <vector>

#include "core/app.h"
#include "model/records.h"
#include "windows/window_geometry.h"

namespace quova {

inline constexpr double kFoldSeconds = 0.26;
inline constexpr std::chrono::milliseconds kFoldFrameGap{16};

// The window sizes of one animation from `from` to `to`, one per frame at 60
// frames a second (at least one), eased by smoothstep; the last is `to` exactly.
std::vector<Size> fold_frames(Size from, Size to, double seconds);

// Animates the board's open window from its present size to the board's window
// size. A newer animation of the same window makes the older one stop.
void animate_board_window(App& app, const Board& board);

// Folds or unfolds the board; nothing when it already is so. Errors are thrown.
Board set_board_collapsed(App& app, const std::string& id, bool collapsed);

}  // namespace quova
