#pragma once
// Where a window of ours is now. The shell learns a window's place from the
// window manager's reports, which during a move may come only after the
// button's release and while a window is being placed may name a place it
// never had; the X server itself knows where the frame is at every moment.

#include <optional>
#include <string>

#include "core/app.h"
#include "windows/window_geometry.h"

namespace quova {

// The window's outer top-left in logical pixels, as the X server answers for
// its frame; the shell's record for a window the server cannot be asked about
// (no native id yet). None when the window is gone or cannot be measured.
std::optional<Point> live_outer_position(App& app, const std::string& label);

}  // namespace quova
