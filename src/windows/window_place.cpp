/*
 * Gives a window's outer top-left in logical pixels. The platform's frame position for its native
 * handle is preferred, and the shell's own record is the fallback. Both are divided by the
 * window's scale factor.
 */
#include "windows/window_place.h"

namespace quova {

std::optional<Point> live_outer_position(App& app, const std::string& label) {
  Shell& shell = app.shell();
  auto scale = shell.scale_factor(label);
  // The negated comparison also rejects NaN, so a missing, zero, negative or NaN scale gives none
  // instead of being divided by.
  if (!scale || !(*scale > 0)) return std::nullopt;
  std::optional<PhysicalPoint> outer;
  if (auto handle = shell.native_handle(label)) {
    if (auto frame = app.platform().screen.frame_position(*handle)) outer = PhysicalPoint{frame->first, frame->second};
  }
  if (!outer) outer = shell.outer_position(label);
  if (!outer) return std::nullopt;
  return Point{outer->x / *scale, outer->y / *scale};
}

}  // namespace quova
