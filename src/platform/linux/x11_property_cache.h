#pragma once
// Window properties kept between reads until the X server says they changed:
// the root window's (the desktops, their names, the active window, the work
// area) and those of one other window at a time (the active window, whose type
// tells whether the desktop is in front). Change events are asked for before
// the first read, so a value is read again only after a change, and whoever
// looks again after a change costs no request for what did not change. A
// value dropped because it changed is remembered, so that whoever follows the
// changes can be told.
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

  // Asks for the root window's change events, once: a change after this point
  // always reports.
  void watch_root(Display* display);
  // Drops the values that the events received so far say changed. The socket
  // is read when `read_socket`, else at most once every few milliseconds (a
  // look reads several properties in a row).
  void take_changes(Display* display, bool read_socket);
  // A value held was dropped since the last take_dropped().
  bool dropped() const { return dropped_; }
  bool take_dropped() { return std::exchange(dropped_, false); }

 private:
  void follow(Display* display, Window window);
  bool forget(Window window);  // true when it held any of the window's values

  bool started_ = false;
  bool dropped_ = false;
  std::chrono::steady_clock::time_point last_socket_read_{};
  Window root_ = 0;
  Window followed_ = 0;  // the one window besides the root whose properties are kept
  std::map<std::pair<Window, Atom>, std::optional<x11::PropertyValue>> values_;
};

}  // namespace quova
