/*
 * Works out where a note lands on the screen. The desktop comes from the desktop list, and the
 * cursor, the monitor under it and that desktop are gathered into one context. From that context,
 * clamped top-left positions are computed for returning notes and for new papers. Returning notes
 * are shifted by a step taken from their creation time, so that notes placed together spread
 * apart.
 */
#include "notes/note_spots.h"

#include <algorithm>

namespace quova {

namespace {

constexpr double kStepPx = 14;
// The shift cycles through seven steps, so the largest shift is 6 × 14 = 84 px.
constexpr int kSpotSteps = 7;
// The cursor lands on the new paper's top strip, this far below its edge.
constexpr double kGrabBelowTop = 24;

// Pushes a `length` span starting at `at` inside [start, start + extent); when it
// is longer than that, its start wins.
double inside(double at, double start, double extent, double length) {
  // For example, at 1900 with start 0, extent 1920 and length 300 gives min(1900, 1620) = 1620,
  // which stays above 0. A span longer than the extent makes the min fall below start, so the max
  // returns start.
  return std::max(std::min(at, start + extent - length), start);
}

}  // namespace

DesktopKey desktop_for_note_here(const std::vector<DesktopEntry>& list) {
  auto active = std::find_if(list.begin(), list.end(), [](const DesktopEntry& e) { return e.active; });
  // The list must not be empty, because front() on an empty vector is undefined.
  return active != list.end() ? active->key : list.front().key;
}

DesktopKey desktop_for_note_here(App& app) {
  return desktop_for_note_here(read_desktop_list(app.platform().registry));
}

NoteSpotContext note_spot_context(App& app) {
  NoteSpotContext context;
  context.cursor = cursor_position(app);
  context.area = monitor_at(app, context.cursor);
  context.desktop = desktop_for_note_here(app);
  return context;
}

int creation_step(std::int64_t created_at) {
  // C++ % keeps the dividend's sign, so adding 7 and taking % again folds negatives: -3 % 7 = -3,
  // then (-3 + 7) % 7 = 4.
  return static_cast<int>(((created_at % kSpotSteps) + kSpotSteps) % kSpotSteps);
}

void default_note_spot(Note& note, const NoteSpotContext& context) {
  note.boardId.reset();
  note.placement = Placement::Desktop;
  note.desktop = context.desktop;
  // Board, placement and desktop are already set, so a note leaves its board even when no monitor
  // is known.
  if (!context.area) return;
  const WorkArea& a = *context.area;
  const Size size = note_window_size(note);
  const double offset = kStepPx * creation_step(note.createdAt);
  // For example, a 1920 px wide area at x 0, a 300 px paper and step 2 give 0 + 810 + 28 = 838.
  note.x = inside(a.x + (a.w - size.w) / 2 + offset, a.x, a.w, size.w);
  note.y = inside(a.y + (a.h - size.h) / 3 + offset, a.y, a.h, size.h);
}

void default_note_spot(App& app, Note& note) { default_note_spot(note, note_spot_context(app)); }

Point new_note_spot(Point cursor, const std::optional<WorkArea>& area, Size size) {
  if (!area) return cursor;
  return {inside(cursor.x - size.w / 2, area->x, area->w, size.w),
          inside(cursor.y - kGrabBelowTop, area->y, area->h, size.h)};
}

}  // namespace quova
