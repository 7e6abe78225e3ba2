#pragma once
// Where a note or board window sits is kept in its record, so that the window
// comes back in the same place after a restart. Window sizes are never read
// back: a note's size follows from its shape and scale, a board's from its own
// resize.

#include <chrono>
#include <cstdint>
#include <string>

#include "core/app.h"

namespace quova {

// How long a window must rest after a move before its place is written.
inline constexpr std::chrono::milliseconds kGeometrySaveDelay{400};

// Writes the place of the window with this label, read from the shell now:
//  - a note window: the paper's top-left (outer position plus the margin the
//    window was made with); after a drag (`dragged_note`) also the monitor it
//    is on and the touch time. Written only while the note is loose and live,
//    so a save that lands after a pin never puts screen pixels into board units.
//  - a board window: its outer position; its size is left as stored.
// A window that is gone or cannot be measured, any other label and every error
// write nothing.
void save_window_geometry(App& app, const std::string& label, bool dragged_note);

// The end of the wait after a move: saves the place only when no later move of
// the window came since (`generation` is still its move count).
void save_geometry_later(App& app, const std::string& label, std::uint64_t generation);

// Writes now the place of every window still waiting for its save (moved less
// than the wait ago, or being dragged), as the program ends.
void save_unsaved_places(App& app);

}  // namespace quova
