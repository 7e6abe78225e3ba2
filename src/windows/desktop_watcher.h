#pragma once
// Follows the current virtual desktop and the foreground window every 250 ms:
// a switch shows and hides the managed windows by their desktop and then runs
// the re-synchronisation routine; the desktop coming to the front lets the
// wallpaper windows shown here rise above other windows, and its leaving puts
// them back below.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace quova {

class App;

using ResyncRoutine = std::function<void(App&)>;

inline constexpr std::chrono::milliseconds kDesktopWatchPeriod{250};

// Starts the watcher: reads the current desktop now, then looks again every
// period on the shell's timers, for as long as the program runs.
void start_desktop_watcher(App& app, ResyncRoutine resync);

// Main thread, after a switch: every window meant to be shown is shown when it
// belongs here and hidden otherwise (windows not meant to be shown stay
// hidden); then `resync` runs.
void desktop_switched(App& app, const ResyncRoutine& resync);

// Main thread: the desktop is (focused) or is no longer in front; the wallpaper
// windows among `handles` rise above other windows or go back below them.
void raise_wallpaper_windows(App& app, const std::vector<std::uint64_t>& handles, bool focused);

}  // namespace quova
