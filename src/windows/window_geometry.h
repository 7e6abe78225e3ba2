#pragma once
// Sizes and places of desktop windows in logical pixels: the paper of a note
// window, the margin round it, and the monitor and cursor helpers every
// placement rule uses. Callable from any thread.

#include <optional>
#include <vector>

#include "core/app.h"
#include "model/records.h"
#include "model/settings.h"

namespace quova {

// The board page's frame, in screen pixels at every zoom; a note dropped on a
// board lands at least this far inside.
inline constexpr double kBoardFrame = 14;

struct Size {
  double w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

// A monitor's work area in logical pixels.
struct WorkArea {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WorkArea&) const = default;
};

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The paper size: the shape's base size times 0.4 when folded, else times scale.
Size note_window_size(const Note& note);
// The transparent margin round the paper: 22 with effects on, else 0.
double note_margin(const Settings& settings);

// Whether the point lies in the area (its right and bottom edges outside).
bool area_contains(const WorkArea& area, Point p);

std::vector<WorkArea> monitor_work_areas(App& app);
std::optional<WorkArea> monitor_at(App& app, Point p);
Point cursor_position(App& app);
Point keep_on_screen(App& app, Point paper, Size size);
// The same rules on given areas (pure, for tests and callers that have them).
std::optional<WorkArea> monitor_at(const std::vector<WorkArea>& areas, Point p);
Point keep_on_screen(const std::vector<WorkArea>& areas, Point paper, Size size);

}  // namespace quova
