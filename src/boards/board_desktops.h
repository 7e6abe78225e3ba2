#pragma once
// Moving a board to another virtual desktop, or to the one the user is on.

#include <optional>
#include <string>

#include "core/app.h"
#include "model/records.h"
#include "windows/window_geometry.h"

namespace quova {

// Where a board of window size `size` at (x, y) goes on `area`: kept when its
// centre is inside, else centred across and a third down. Pure.
Point board_spot_in_area(Point at, Size size, const WorkArea& area);

// Puts the board on the desktop `key`, recentred into `area` when its centre is
// outside it, and shows its window there. Errors are thrown.
Board place_board_on_desktop(App& app, const std::string& id, const DesktopKey& key,
                             const std::optional<WorkArea>& area, bool focus);
// "that desktop no longer exists" when the key names no desktop.
Board move_board_to_desktop(App& app, const std::string& id, const DesktopKey& key);
// "can't tell which desktop this is" when the current desktop cannot be read.
Board move_board_to_cursor_desktop(App& app, const std::string& id);

}  // namespace quova
