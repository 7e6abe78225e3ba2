#pragma once
// Follows the current virtual desktop and the foreground window, looking at
// them whenever the platform reports that they may have changed (and at
// nothing in between, so an idle program stays asleep): a switch shows and
// hides the managed windows by their desktop and then runs the
// re-synchronisation routine; the desktop coming to the front lets the
// wallpaper windows shown here rise above other windows, and its leaving puts
// them back below.

#include <cstdint>
#include <functional>
#include <vector>

namespace quova {

class App;

using ResyncRoutine = std::function<void(App&)>;

// Starts the watcher: reads the current desktop and the foreground now, then
// looks again on the platform's thread at each change it reports, for as long
// as the program runs (the App's end ends the reports).
void start_desktop_watcher(App& app, ResyncRoutine resync);

// Main thread, after a switch: every window meant to be shown is shown when it
// belongs here and hidden otherwise (windows not meant to be shown stay
// hidden); then `resync` runs.
void desktop_switched(App& app, const ResyncRoutine& resync);

// Main thread: the desktop is (focused) or is no longer in front; the wallpaper
// windows among `handles` rise above other windows or go back below them.
void raise_wallpaper_windows(App& app, const std::vector<std::uint64_t>& handles, bool focused);

}  // namespace quova
