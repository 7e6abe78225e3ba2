#pragma once
// Window properties kept between reads until the X server says they changed:
// the root window's (the desktops, their names, the active window, the work
// area) and those of one other window at a time (the active window, whose type
// tells whether the desktop is in front). Change events are asked for before
// the first read, so a value is read again only after a change, and whoever
// looks every few hundred milliseconds costs no request while nothing changes.
// Not locked itself: the connection that owns it runs it under its lock.

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "platform/linux/x11_property.h"

namespace quova {

class PropertyCache {
 public:
  // The property as it is now; none when it is missing or the window is gone.
  std::optional<x11::PropertyValue> read(Display* display, Window window, Atom property);

 private:
  void take_changes(Display* display);
  void follow(Display* display, Window window);
  void forget(Window window);

  bool started_ = false;
  std::chrono::steady_clock::time_point last_socket_read_{};
  Window root_ = 0;
  Window followed_ = 0;  // the one window besides the root whose properties are kept
  std::map<std::pair<Window, Atom>, std::optional<x11::PropertyValue>> values_;
};

}  // namespace quova
