#pragma once
// Board windows: the label, page address, size and start settings of the one
// window a shown board has, and opening, refreshing or closing it.

#include <optional>
#include <string>
#include <string_view>

#include "core/app.h"
#include "model/records.h"
#include "boards/board_geometry.h"
#include "shell/shell.h"
#include "windows/window_geometry.h"

namespace quova {

inline constexpr double kFoldedBoardHeight = 46;

std::string board_label(std::string_view board_id);
// "board.html?id=" and the id, percent-encoded.
std::string board_page_address(std::string_view board_id);
// The emoji, one blank, the name.
std::string board_title(const Board& board);


// The strip's width for a name before its page has drawn it: 8 per code point
// plus 136, within [200, 440].
double collapsed_board_width(std::string_view name);
// The inner size of the board's window: the strip when folded, else (w, h).
// The strip is as wide as `measured` (within [200, 440]) when its page has
// measured what its name needs, else as collapsed_board_width guesses.
Size board_window_size(const Board& board, std::optional<double> measured = std::nullopt);
// The same with the width the board's page last measured for its strip.
Size board_window_size(Core& core, const Board& board);
// The board's page measured the width its folded strip needs to show the whole
// name: the strip takes it from now on (a folded board's open window at once).
void fit_board_strip(App& app, const std::string& id, double width);
// `position` is the window's top-left, already kept on screen; `size` its inner size.
WindowOptions board_window_options(const Board& board, Point position, Size size);

// Creates or refreshes the board's window, or closes it when the board shows
// on no desktop. Throws the shell's error when the window cannot be created.
void open_board_window(App& app, const Board& board, bool focus);
// Opens the windows of every board that shows on a desktop; a window that
// fails is skipped. Database errors are thrown.
void open_all_board_windows(App& app);
// Reloads the board behind a "board-" label and re-applies its window.
void reopen_board_window(App& app, const std::string& board_id);

}  // namespace quova
