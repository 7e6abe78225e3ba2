// What the benchmarks' screen watchers share: the clock their callers compare
// with, the points they are told to look at, and the windows the window
// manager lists as shown.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace screen_watch {

// CLOCK_MONOTONIC in seconds: the clock of Python's time.monotonic().
inline double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// "x,y;x,y;..." as points of any type with an x and a y; a part that is not
// two numbers is skipped.
template <typename Point>
std::vector<Point> parse_points(const std::string& text) {
  std::vector<Point> points;
  std::stringstream in(text);
  std::string one;
  while (std::getline(in, one, ';')) {
    Point p;
    if (std::sscanf(one.c_str(), "%d,%d", &p.x, &p.y) == 2) points.push_back(p);
  }
  return points;
}

// The window manager's clients that are viewable now, in its list's order.
inline std::vector<Window> viewable_clients(Display* display, Window root, Atom client_list) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> shown;
  if (XGetWindowProperty(display, root, client_list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return shown;
  auto* windows = reinterpret_cast<Window*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, windows[i], &attributes) && attributes.map_state == IsViewable)
      shown.push_back(windows[i]);
  }
  XFree(data);
  return shown;
}

}  // namespace screen_watch
