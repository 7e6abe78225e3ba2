#pragma once
// Monitors, the cursor, the mouse button and the foreground window, and word
// of a change of the desktop or the foreground. Safe to call from any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quova {

struct PhysicalRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PhysicalRect&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalRect bounds;     // physical pixels
  PhysicalRect work_area;  // physical pixels, the part no panel covers
  double scale = 1.0;      // DPI / 96
};

struct Foreground {
  std::uint64_t handle = 0;
  bool is_desktop = false;  // the desktop itself (wallpaper window) is in front
};

class ScreenInfo {
 public:
  virtual ~ScreenInfo() = default;
  // In the order the system enumerates them; none when they cannot be listed.
  virtual std::optional<std::vector<Monitor>> monitors() = 0;
  // Physical pixels; none when it cannot be had.
  virtual std::optional<std::pair<double, double>> cursor() = 0;
  // The primary button (the right one when the buttons are swapped) is down.
  virtual bool primary_button_down() = 0;
  // None when no window is in front.
  virtual std::optional<Foreground> foreground() = 0;
  // Where one of our windows' frame has its top-left now, in physical pixels,
  // as the X server says: unlike the toolkit's record, which learns of a move
  // only when the window manager reports it, this follows a move while it
  // happens. None when the window is gone or cannot be asked about.
  virtual std::optional<std::pair<double, double>> frame_position(std::uint64_t) { return std::nullopt; }
  // From now on, `changed` runs each time the current desktop, the list of
  // desktops or the foreground window (or whether it is the desktop) may have
  // changed: on a thread of the platform's, one call at a time, under no lock
  // of this object; now and then also when nothing did. It replaces the one
  // set before; an empty function ends the calls, returning once a call under
  // way has ended.
  virtual void on_change(std::function<void()> changed) = 0;
};

}  // namespace quova
