// Watches what the X server shows while a program starts: how many managed
// windows are mapped (the window manager's client list, each window viewable)
// and how many sample points show a paper colour on the composited screen.
// Every change is printed with its CLOCK_MONOTONIC time in seconds, which is
// the clock of Python's time.monotonic(), so the caller can subtract the moment
// it started the program. Run by bench/startup/run.py.
//
//   screen_watch [--points x,y;x,y;...] [--colour RRGGBB] [--tolerance N]
//                [--windows N] [--limit-ms MS]
//
// It ends when every point shows the colour and N windows are mapped, or at
// the limit.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
  bool painted = false;
};

bool near(unsigned long pixel, unsigned colour, int tolerance) {
  auto channel = [](unsigned long v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
  return std::abs(channel(pixel, 16) - static_cast<int>((colour >> 16) & 0xFF)) <= tolerance &&
         std::abs(channel(pixel, 8) - static_cast<int>((colour >> 8) & 0xFF)) <= tolerance &&
         std::abs(channel(pixel, 0) - static_cast<int>(colour & 0xFF)) <= tolerance;
}

int handler(Display*, XErrorEvent*) { return 0; }  // windows come and go under us

}  // namespace

int main(int argc, char** argv) {
  std::vector<Point> points;
  unsigned colour = 0xFDF38A;
  int tolerance = 24, windows = 0, limit_ms = 60000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--points")) points = screen_watch::parse_points<Point>(argv[i + 1]);
    if (!std::strcmp(argv[i], "--colour")) colour = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 16));
    if (!std::strcmp(argv[i], "--tolerance")) tolerance = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--windows")) windows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--limit-ms")) limit_ms = std::atoi(argv[i + 1]);
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "screen_watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(handler);
  const Window root = DefaultRootWindow(display);
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  std::printf("ready %.6f\n", now());
  std::fflush(stdout);
  const double end = now() + limit_ms / 1000.0;
  int mapped = 0, painted = 0;
  while (now() < end) {
    const int seen = static_cast<int>(screen_watch::viewable_clients(display, root, client_list).size());
    // Windows mapped between two looks are all stamped with the second.
    const double at = now();
    while (seen > mapped) std::printf("mapped %d %.6f\n", ++mapped, at);
    for (Point& p : points) {
      if (p.painted) continue;
      if (XImage* image = XGetImage(display, root, p.x, p.y, 1, 1, AllPlanes, ZPixmap)) {
        if (near(XGetPixel(image, 0, 0), colour, tolerance)) {
          p.painted = true;
          std::printf("painted %d %.6f\n", ++painted, now());
        }
        XDestroyImage(image);
      }
    }
    std::fflush(stdout);
    if (mapped >= windows && painted == static_cast<int>(points.size())) break;
    const timespec pause{0, 4'000'000};
    nanosleep(&pause, nullptr);
  }
  std::printf("end %.6f\n", now());
  XCloseDisplay(display);
  return 0;
}
