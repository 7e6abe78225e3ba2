#pragma once
// Where a note goes when it comes (back) onto the desktop the user is looking
// at: which desktop it takes, and the spot on the monitor under the cursor.

#include <cstdint>
#include <optional>

#include "core/app.h"
#include "desktops/desktops.h"
#include "model/records.h"
#include "notes/note_windows.h"

namespace quova {

// The desktop a note put "here" belongs to: the active one, or, when the list
// names none as active, the first listed one, so that the note is never saved
// onto no desktop at all (where it would show nowhere). The list is never empty.
DesktopKey desktop_for_note_here(const std::vector<DesktopEntry>& list);
DesktopKey desktop_for_note_here(App& app);

// What placing a note "here" looks at, gathered before any record is touched.
struct NoteSpotContext {
  Point cursor;
  std::optional<WorkArea> area;  // the monitor under the cursor
  DesktopKey desktop;            // desktop_for_note_here
};
NoteSpotContext note_spot_context(App& app);

// 0..6 for every time, before 1970 too.
int creation_step(std::int64_t created_at);

// Takes the note off its board onto the current desktop (placement "desktop"),
// centred across the work area under the cursor and a third of the way down,
// shifted by 14 px per creation step so that notes brought back together do not
// cover each other. Without a monitor x and y stay. `hidden` is not touched.
void default_note_spot(Note& note, const NoteSpotContext& context);
void default_note_spot(App& app, Note& note);

// A new loose paper of size `size`: centred across the cursor with its top edge
// 24 px above it, inside the work area; at the cursor when no monitor is known.
Point new_note_spot(Point cursor, const std::optional<WorkArea>& area, Size size);

}  // namespace quova
