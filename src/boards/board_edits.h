#pragma once
// Making a board and changing what the board's window shows: its name, symbol,
// surface, layer and where it shows.

#include <string>
#include <string_view>

#include "core/app.h"
#include "model/patches.h"
#include "model/records.h"

namespace quova {

// The name without Unicode white space at either end.
std::string trim_white_space(std::string_view text);

// A new board centred on the monitor under the cursor, on the current desktop,
// with its window open and focused. Errors are thrown; a window that cannot be
// made fails the call after the board is stored.
Board create_board(App& app, const std::string& name);
// Changes the board's name, emoji, surface, layer or placement, re-applies its
// window when the layer or placement changed, retitles it, and animates it to a
// new strip size. Errors are thrown.
Board apply_board_patch(App& app, const std::string& id, const BoardPatch& patch);

}  // namespace quova
