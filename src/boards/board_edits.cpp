/*
 * A new board gets fixed defaults and a size and place on the monitor under the cursor, then is
 * stored, has its window opened and is announced; a patch loads the board, applies only the fields
 * it carries, stores it, and then updates the window. Names on both paths pass through
 * trim_white_space, which decodes UTF-8 by hand from each end so every code point can be tested
 * with is_white_space.
 */
#include "boards/board_edits.h"

#include <cmath>

#include "boards/board_fold.h"
#include "boards/board_window.h"
#include "core/announce.h"
#include "core/clock.h"
#include "core/ids.h"
#include "desktops/desktops.h"
#include "platform/utf16.h"
#include "store/store.h"
#include "windows/window_geometry.h"

namespace quova {

namespace {

constexpr WorkArea kNoMonitorArea{0, 0, 1440, 900};

// The code point starting at `at` and its length in bytes; a broken sequence
// reads as one byte that is not white space.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a continuation
  // byte or any other lead gives 0.
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || at + len > s.size()) return {0xFFFD, 1};
  // 0x7F >> len keeps the lead byte's payload: for "é" (C3 A9), 0xC3 & 0x1F = 3, then (3 << 6) |
  // 0x29 = 0xE9.
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto next = static_cast<unsigned char>(s[at + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (next & 0x3F);
  }
  return {cp, len};
}

std::size_t start_of_last_code_point(std::string_view s) {
  // Callers pass a non-empty view.
  std::size_t at = s.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80 && s.size() - at < 4) --at;
  return at;
}

WorkArea area_under_cursor(App& app) {
  const Point cursor = cursor_position(app);
  return monitor_at(app, cursor).value_or(kNoMonitorArea);
}

void place_new_board(Board& board, const WorkArea& area) {
  // Example: a 1920 x 1080 area gives 760 x 520 (55% capped), placed 580 across and 186.7 down
  // from the area's corner.
  board.w = std::fmin(760.0, std::fmax(320.0, 0.55 * area.w));
  board.h = std::fmin(520.0, std::fmax(240.0, 0.55 * area.h));
  board.x = area.x + (area.w - board.w) / 2;
  board.y = area.y + (area.h - board.h) / 3;
}

void retitle(App& app, const Board& board) {
  const std::string label = board_label(board.id);
  try {
    if (app.shell().has_window(label)) app.shell().set_title(label, board_title(board));
  } catch (const std::exception&) {
    // The title follows with the next change.
  }
}

}  // namespace

std::string trim_white_space(std::string_view text) {
  while (!text.empty()) {
    auto [cp, len] = decode_at(text, 0);
    if (!is_white_space(cp)) break;
    text.remove_prefix(len);
  }
  while (!text.empty()) {
    const std::size_t at = start_of_last_code_point(text);
    auto [cp, len] = decode_at(text, at);
    // A broken tail whose sequence does not end exactly at the text's end stops trimming rather
    // than being cut into.
    if (at + len != text.size() || !is_white_space(cp)) break;
    text.remove_suffix(len);
  }
  return std::string(text);
}

Board create_board(App& app, const std::string& name) {
  const WorkArea area = area_under_cursor(app);
  const auto desktop = current_desktop(app.platform().registry);
  Board board;
  board.createdAt = board.updatedAt = now_ms();
  board.id = new_id();
  board.name = trim_white_space(name);
  if (board.name.empty()) board.name = "My board";
  board.emoji = "\xF0\x9F\x93\x8C";
  board.surface = "cork";
  board.layer = Layer::Wallpaper;
  board.zoom = 1;
  board.collapsed = false;
  // With no readable current desktop the board shows on all desktops instead of failing.
  board.placement = desktop ? Placement::Desktop : Placement::All;
  if (desktop) board.desktop = desktop->key;
  board.sort = next_board_sort(app.core());
  place_new_board(board, area);
  save_board(app.core(), board);
  open_board_window(app, board, true);
  emit_data_changed(app);
  return board;
}

Board apply_board_patch(App& app, const std::string& id, const BoardPatch& patch) {
  Board board = load_board(app.core(), id);
  // Decided by which fields the patch carries, even when their values equal the stored ones.
  const bool reopen = patch.layer || patch.placement;
  // Measured before the changes so the window is animated only when its size actually changes.
  const Size before = board_window_size(app.core(), board);
  if (patch.name) {
    std::string name = trim_white_space(*patch.name);
    // A name that trims to nothing keeps the old name.
    if (!name.empty()) board.name = std::move(name);
  }
  if (patch.emoji) board.emoji = *patch.emoji;
  if (patch.surface) board.surface = *patch.surface;
  if (patch.layer) board.layer = *patch.layer;
  if (patch.placement) board.placement = *patch.placement;
  board.updatedAt = now_ms();
  save_board(app.core(), board);
  if (reopen) open_board_window(app, board, false);
  retitle(app, board);
  const Size after = board_window_size(app.core(), board);
  if (!(after == before)) animate_board_window(app, board);
  emit_board_changed(app, board);
  emit_data_changed(app);
  return board;
}

}  // namespace quova
