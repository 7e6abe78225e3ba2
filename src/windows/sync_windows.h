#pragma once
// After a switch of the virtual desktop: ends the peek and every float, applies
// again the windows that wait for their desktop or are not on the screen,
// repairs stored desktop keys that no longer say where a showing window is, and
// tells every page that the data changed.

#include "core/app.h"

namespace quova {

// Main thread. The desktop watcher's re-synchronisation routine. It notes
// which windows the screen shows and leaves the rest to a worker thread: the
// records are read there, and the windows changed through tasks posted back,
// so that a switch never holds the main thread (and every window) while the
// database is busy.
void sync_windows(App& app);

}  // namespace quova
