// Watches what one window of the program shows at a few points of its own: the
// window is found by its WM_WINDOW_ROLE among the window manager's clients, and
// a point "shows a card" while its pixel on the screen is far from the page's
// background colour. Every change is printed with its CLOCK_MONOTONIC time in
// seconds (the clock of Python's time.monotonic()), so the caller can tell
// when the cards it waits for reached the screen. Run by bench/dashboard/app_run.py.
//
//   card_watch --role ROLE --points x,y;x,y;... [--background RRGGBB]
//              [--tolerance N] [--limit-ms MS]
//
// Prints "ready T", "window X Y T" once the window is viewable (its inside's
// top-left on the screen), then "cards N T" whenever the number of points that
// show a card changes (points are relative to the window's inside). Ends at
// the limit or when its standard input closes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/screen_watch_parts.h"

namespace {

using screen_watch::now;

struct Point {
  int x = 0, y = 0;
};

std::string text_property(Display* display, Window window, Atom name) {
  XTextProperty property{};
  if (!XGetTextProperty(display, window, &property, name) || !property.value) return "";
  std::string text(reinterpret_cast<const char*>(property.value), property.nitems);
  XFree(property.value);
  return text;
}

// The viewable client window whose role is `role`, or None.
Window window_with_role(Display* display, Window root, Atom client_list, Atom role_atom, const std::string& role) {
  for (Window shown : screen_watch::viewable_clients(display, root, client_list))
    if (text_property(display, shown, role_atom) == role) return shown;
  return None;
}

bool far_from(unsigned long pixel, unsigned colour, int tolerance) {
  auto channel = [](unsigned long v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
  for (int shift : {16, 8, 0})
    if (std::abs(channel(pixel, shift) - channel(colour, shift)) > tolerance) return true;
  return false;
}

bool input_closed() {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return false;
  char byte;
  return read(STDIN_FILENO, &byte, 1) <= 0;
}

int handler(Display*, XErrorEvent*) { return 0; }  // windows come and go under us

}  // namespace

int main(int argc, char** argv) {
  std::vector<Point> points;
  std::string role;
  unsigned background = 0xF6F5F2;
  int tolerance = 24, limit_ms = 300000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--role")) role = argv[i + 1];
    if (!std::strcmp(argv[i], "--points")) points = screen_watch::parse_points<Point>(argv[i + 1]);
    if (!std::strcmp(argv[i], "--background")) background = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 16));
    if (!std::strcmp(argv[i], "--tolerance")) tolerance = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--limit-ms")) limit_ms = std::atoi(argv[i + 1]);
  }
  if (role.empty() || points.empty()) {
    std::fprintf(stderr, "usage: card_watch --role ROLE --points x,y;... [--background RRGGBB] [--tolerance N]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "card_watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(handler);
  const Window root = DefaultRootWindow(display);
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  const Atom role_atom = XInternAtom(display, "WM_WINDOW_ROLE", False);
  std::printf("ready %.6f\n", now());
  std::fflush(stdout);
  const double end = now() + limit_ms / 1000.0;
  Window window = None;
  int left = 0, top = 0, shown = -1;
  while (now() < end && !input_closed()) {
    if (window == None) window = window_with_role(display, root, client_list, role_atom, role);
    // The window manager may still move a window it has just mapped: its place is read at every look.
    Window child = None;
    int x = 0, y = 0;
    if (window != None && !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) window = None;
    if (window != None && (x != left || y != top || shown < 0)) {
      left = x;
      top = y;
      std::printf("window %d %d %.6f\n", left, top, now());
    }
    if (window != None) {
      int cards = 0;
      for (const Point& p : points) {
        if (XImage* image = XGetImage(display, root, left + p.x, top + p.y, 1, 1, AllPlanes, ZPixmap)) {
          if (far_from(XGetPixel(image, 0, 0), background, tolerance)) ++cards;
          XDestroyImage(image);
        }
      }
      if (cards != shown) std::printf("cards %d %.6f\n", shown = cards, now());
    }
    std::fflush(stdout);
    const timespec pause{0, 4'000'000};
    nanosleep(&pause, nullptr);
  }
  std::printf("end %.6f\n", now());
  XCloseDisplay(display);
  return 0;
}
