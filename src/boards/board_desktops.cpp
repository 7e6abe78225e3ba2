/*
 * Both moves first resolve a desktop key and the monitor area, if any, that the board should be
 * kept within, then go through place_board_on_desktop. That function rewrites the stored board's
 * placement and desktop, moves an open window whose spot changed, saves, reopens the window and
 * announces the change. Window moves are posted to the main thread with every shell exception
 * swallowed, so a window that can't be moved never fails the call.
 */
#include "boards/board_desktops.h"

#include <cmath>

#include "boards/board_window.h"
#include "core/announce.h"
#include "core/clock.h"
#include "core/error.h"
#include "desktops/desktops.h"
#include "store/store.h"

namespace quova {

namespace {

Point centre_of(Point at, Size size) { return {at.x + size.w / 2, at.y + size.h / 2}; }

// label and to are copied into the task, which runs later on the main thread; app is taken by
// reference and must outlive it.
void move_window_now(App& app, const std::string& label, Point to) {
  if (!app.shell().has_window(label)) return;
  try {
    app.shell().post_main([&app, label, to] {
      try {
        app.shell().move_window(label, to.x, to.y);
      } catch (const std::exception&) {
      }
    });
  } catch (const std::exception&) {
  }
}

}  // namespace

Point board_spot_in_area(Point at, Size size, const WorkArea& area) {
  if (area_contains(area, centre_of(at, size))) return at;
  // Example: a 1920 x 1080 area at the origin and a 760 x 520 board give (580, 186.7); a board
  // wider than the area gets x = area.x.
  return {area.x + std::fmax(area.w - size.w, 0.0) / 2, area.y + std::fmax(area.h - size.h, 0.0) / 3};
}

Board place_board_on_desktop(App& app, const std::string& id, const DesktopKey& key,
                             const std::optional<WorkArea>& area, bool focus) {
  Board board = load_board(app.core(), id);
  board.placement = Placement::Desktop;
  board.desktop = key;
  if (area) {
    const Point spot = board_spot_in_area({board.x, board.y}, board_window_size(app.core(), board), *area);
    if (!(spot == Point{board.x, board.y})) {
      board.x = spot.x;
      board.y = spot.y;
      move_window_now(app, board_label(id), spot);
    }
  }
  board.updatedAt = now_ms();
  save_board(app.core(), board);
  open_board_window(app, board, focus);
  emit_board_changed(app, board);
  emit_data_changed(app);
  return board;
}

Board move_board_to_desktop(App& app, const std::string& id, const DesktopKey& key) {
  auto entry = match_desktop(key, read_desktop_list(app.platform().registry));
  if (!entry) throw Error("that desktop no longer exists");
  // Virtual desktops span every monitor, so the board may keep its place; it is
  // brought onto the first monitor only when it lies on none.
  const Board board = load_board(app.core(), id);
  const auto areas = monitor_work_areas(app);
  const auto area = monitor_at(areas, centre_of({board.x, board.y}, board_window_size(app.core(), board)));
  // The matched desktop's own key is stored, not the key that was passed in.
  return place_board_on_desktop(app, id, entry->key, area, false);
}

Board move_board_to_cursor_desktop(App& app, const std::string& id) {
  const Point cursor = cursor_position(app);
  auto desktop = current_desktop(app.platform().registry);
  if (!desktop) throw Error("can't tell which desktop this is");
  return place_board_on_desktop(app, id, desktop->key, monitor_at(app, cursor), true);
}

}  // namespace quova
