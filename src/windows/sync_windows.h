#pragma once
// After a switch of the virtual desktop: ends the peek and every float, applies
// again the windows that wait for their desktop or are not on the screen,
// repairs stored desktop keys that no longer say where a showing window is, and
// tells every page that the data changed.

#include "core/app.h"

namespace quova {

// Main thread. The desktop watcher's re-synchronisation routine.
void sync_windows(App& app);

}  // namespace quova
