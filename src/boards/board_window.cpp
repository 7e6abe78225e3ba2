/*
 * Works out a board window's label, address, title and size, and opens, refreshes or closes it. A
 * folded board's strip width is the width its page last measured, which fit_board_strip keeps in
 * the UI state; without one, the width is guessed from the name's length. open_board_window
 * resolves the board's desktop first. No desktop closes the window; otherwise a missing window is
 * created at a spot kept on screen, and its desktop, layer and focus are then posted.
 */
#include "boards/board_window.h"

#include <cmath>

#include "boards/board_fold.h"
#include "core/error.h"
#include "desktops/desktops.h"
#include "store/store.h"
#include "windows/desktop_windows.h"
#include "windows/page_address.h"

namespace quova {

namespace {

constexpr Rgba kWoodFrame{0x8A, 0x5A, 0x2B, 255};

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Clamps to [200, 440]: 50 gives 200, 300 stays 300, 600 gives 440.
double strip_within_limits(double width) { return std::fmin(440.0, std::fmax(200.0, width)); }

void create_board_window(App& app, const Board& board) {
  const Size size = board_window_size(app.core(), board);
  const Point spot = keep_on_screen(app, {board.x, board.y}, size);
  try {
    app.shell().create_window(board_window_options(board, spot, size));
  } catch (const std::exception&) {
    // Another thread opened the same board meanwhile: that window serves.
    if (!app.shell().has_window(board_label(board.id))) throw;
  }
}

}  // namespace

std::string board_label(std::string_view board_id) { return "board-" + std::string(board_id); }

std::string board_page_address(std::string_view board_id) { return "board.html?id=" + percent_encoded(board_id); }

std::string board_title(const Board& board) { return board.emoji + " " + board.name; }

// A 10-code-point name gives 8 × 10 + 136 = 216; a 40-code-point name gives 456, clamped to 440.
double collapsed_board_width(std::string_view name) {
  return strip_within_limits(8.0 * static_cast<double>(code_points(name)) + 136.0);
}

Size board_window_size(const Board& board, std::optional<double> measured) {
  if (!board.collapsed) return usable_board_size(board);
  return {measured ? strip_within_limits(*measured) : collapsed_board_width(board.name), kFoldedBoardHeight};
}

Size board_window_size(Core& core, const Board& board) {
  const auto measured = core.with_ui([&](UiState& ui) -> std::optional<double> {
    auto it = ui.strip_widths.find(board.id);
    return it == ui.strip_widths.end() ? std::nullopt : std::optional<double>(it->second);
  });
  return board_window_size(board, measured);
}

void fit_board_strip(App& app, const std::string& id, double width) {
  // The negated form also rejects NaN, which fails every comparison.
  if (!(std::isfinite(width) && width > 0)) throw Error("a strip width must be a positive number");
  app.core().with_ui([&](UiState& ui) { ui.strip_widths[id] = width; });
  // Only a folded board's open window is resized now; an unfolded board just stores the width for
  // when it next folds.
  if (auto board = get_board_row(app.core(), id); board && board->collapsed) animate_board_window(app, *board);
}

WindowOptions board_window_options(const Board& board, Point position, Size size) {
  WindowOptions o;
  o.label = board_label(board.id);
  o.page = board_page_address(board.id);
  o.title = board_title(board);
  o.x = position.x;
  o.y = position.y;
  o.width = size.w;
  o.height = size.h;
  o.decorations = false;
  o.resizable = false;
  o.visible = false;
  o.focused = false;
  o.skip_taskbar = true;
  o.transparent = false;
  o.background = kWoodFrame;
  o.shadow = true;
  o.accept_first_mouse = true;
  o.focus_web_view = false;
  return o;
}

void open_board_window(App& app, const Board& board, bool focus) {
  const std::string label = board_label(board.id);
  const WindowDesktop desktop =
      resolve_desktop(board.placement, board.desktop, read_desktop_list(app.platform().registry));
  if (std::holds_alternative<Nowhere>(desktop)) {
    close_window(app, label);
    return;
  }
  // The window is created only when missing; post_window_state then applies desktop, layer and
  // focus to a new or existing window alike.
  if (!app.shell().has_window(label)) create_board_window(app, board);
  post_window_state(app, label, desktop, board.layer, focus);
}

void open_all_board_windows(App& app) {
  for (const Board& board : query_boards(app.core())) {
    try {
      open_board_window(app, board, false);
    } catch (const std::exception&) {
      // One window that cannot be made must not keep the others away.
    }
  }
}

void reopen_board_window(App& app, const std::string& board_id) {
  if (auto board = get_board_row(app.core(), board_id)) open_board_window(app, *board, false);
}

}  // namespace quova
