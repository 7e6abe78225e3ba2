// Monitors and the cursor in logical pixels, read from the platform's screen.

#include "windows/window_geometry.h"
#include "platform/screen_info.h"

namespace quova {

namespace {

// The test is half-open, so a point on a shared right or bottom edge belongs to the neighbouring
// monitor and not to both.
bool holds(const PhysicalRect& r, double x, double y) { return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h; }

}  // namespace

std::vector<WorkArea> monitor_work_areas(App& app) {
  std::vector<WorkArea> areas;
  auto monitors = app.platform().screen.monitors();
  // With no monitor list from the platform, the result is an empty vector, which the pure helpers
  // treat as having no monitor.
  if (!monitors) return areas;
  for (const auto& m : *monitors) {
    const PhysicalRect& r = m.work_area;
    // Each monitor is divided by its own scale. For example, a work area 3840 wide at scale 2
    // becomes 1920 logical pixels.
    areas.push_back({r.x / m.scale, r.y / m.scale, r.w / m.scale, r.h / m.scale});
  }
  return areas;
}

std::optional<WorkArea> monitor_at(App& app, Point p) { return monitor_at(monitor_work_areas(app), p); }

Point keep_on_screen(App& app, Point paper, Size size) { return keep_on_screen(monitor_work_areas(app), paper, size); }

Point cursor_position(App& app) {
  ScreenInfo& screen = app.platform().screen;
  auto cursor = screen.cursor();
  // With no cursor reading, a fixed point is returned.
  if (!cursor) return {200, 200};
  auto [x, y] = *cursor;
  double scale = 1.0;
  if (auto monitors = screen.monitors()) {
    for (const auto& m : *monitors) {
      // The scale comes from the monitor whose whole bounds hold the cursor, not only its work
      // area. A cursor outside every monitor keeps scale 1.
      if (holds(m.bounds, x, y)) {
        scale = m.scale;
        break;
      }
    }
  }
  return {x / scale, y / scale};
}

}  // namespace quova
