// The pure geometry of desktop windows: paper size, margin, and the rules that
// keep a rectangle on a monitor. Minimum and maximum use fmin/fmax on purpose:
// when one side is not a number they give the other, so a position that is
// not a number still lands on a monitor instead of spreading NaN.

#include <cmath>

#include "windows/window_geometry.h"

namespace quova {

namespace {

Size base_size(const std::string& shape) {
  if (shape == "wide") return {336, 200};
  if (shape == "tall") return {200, 300};
  return {240, 240};
}

const WorkArea* area_holding(const std::vector<WorkArea>& areas, Point p) {
  for (const auto& a : areas)
    if (area_contains(a, p)) return &a;
  return nullptr;
}

}  // namespace

bool area_contains(const WorkArea& a, Point p) {
  return a.x <= p.x && p.x < a.x + a.w && a.y <= p.y && p.y < a.y + a.h;
}

Size note_window_size(const Note& note) {
  Size base = base_size(note.shape);
  double factor = note.collapsed ? 0.4 : note.scale;
  return {base.w * factor, base.h * factor};
}

double note_margin(const Settings& settings) { return settings.effects ? 22.0 : 0.0; }

std::optional<WorkArea> monitor_at(const std::vector<WorkArea>& areas, Point p) {
  if (areas.empty()) return std::nullopt;
  if (const WorkArea* a = area_holding(areas, p)) return *a;
  return areas.front();
}

Point keep_on_screen(const std::vector<WorkArea>& areas, Point paper, Size size) {
  if (areas.empty()) return paper;
  Point probe{paper.x + std::fmin(size.w, 40.0), paper.y + 10};
  if (const WorkArea* a = area_holding(areas, probe)) {
    return {std::fmax(std::fmin(paper.x, a->x + a->w - size.w), a->x),
            std::fmax(std::fmin(paper.y, a->y + a->h - size.h), a->y)};
  }
  const WorkArea& a = areas.front();
  return {std::fmax(std::fmin(a.x + (a.w - size.w) / 2, a.x + a.w - size.w), a.x),
          std::fmax(std::fmin(a.y + (a.h - size.h) / 3, a.y + a.h - size.h), a.y)};
}

}  // namespace quova
