/*
 * Answers screen questions over the shared private X connection. It gives monitors from RandR with
 * the work area cut to each, the pointer position and button state, the active window and whether
 * it is the desktop, and a window's frame position. Reads that are looked at often go through the
 * connection's property cache. The rest are fresh requests, all under the connection's lock.
 */
#include "platform/linux/x11_screen_info.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace quova {

namespace {

std::vector<Monitor> randr_monitors(Display* d, Window root) {
  std::vector<Monitor> out;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // XRRGetMonitors needs RandR 1.5; with an older server the list is empty and monitors() falls
  // back to one whole-screen entry.
  if (!XRRQueryExtension(d, &event_base, &error_base) || !XRRQueryVersion(d, &major, &minor) ||
      (major == 1 && minor < 5))
    return out;
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(d, root, True, &count);
  if (!info) return out;
  for (int i = 0; i < count; ++i) {
    Monitor m;
    if (char* name = info[i].name ? XGetAtomName(d, info[i].name) : nullptr) {
      m.name = name;
      XFree(name);
    }
    m.bounds = {double(info[i].x), double(info[i].y), double(info[i].width), double(info[i].height)};
    // The primary monitor goes first: it is everyone's fallback.
    if (info[i].primary)
      out.insert(out.begin(), m);
    else
      out.push_back(m);
  }
  XRRFreeMonitors(info);
  return out;
}

std::optional<PhysicalRect> work_area(Display* d, PropertyCache& cache, Window root) {
  auto areas = x11::longs_of(cache.read(d, root, x11::atom(d, "_NET_WORKAREA")), XA_CARDINAL);
  if (!areas || areas->size() < 4) return std::nullopt;
  std::size_t desktop =
      x11::first_long_of(cache.read(d, root, x11::atom(d, "_NET_CURRENT_DESKTOP")), XA_CARDINAL).value_or(0);
  // _NET_WORKAREA holds four cardinals per desktop; an index past them falls back to desktop 0, as
  // with 2 desktops (8 items) and current desktop 2, where 3 × 4 = 12 > 8.
  if ((desktop + 1) * 4 > areas->size()) desktop = 0;
  const auto* a = areas->data() + desktop * 4;
  // x and y are signed in practice although the type says CARDINAL.
  return PhysicalRect{double(std::int32_t(a[0])), double(std::int32_t(a[1])), double(a[2]), double(a[3])};
}

}  // namespace

// The intersection of a monitor with the work area, or the whole monitor when they do not overlap:
// with bounds {1920, 0, 1920, 1080} and area {0, 0, 1920, 1050}, left and right are both 1920, so
// the bounds come back unchanged.
PhysicalRect clip_work_area(const PhysicalRect& bounds, const std::optional<PhysicalRect>& area) {
  if (!area) return bounds;
  double left = std::max(bounds.x, area->x), top = std::max(bounds.y, area->y);
  double right = std::min(bounds.x + bounds.w, area->x + area->w);
  double bottom = std::min(bounds.y + bounds.h, area->y + area->h);
  if (right <= left || bottom <= top) return bounds;
  return {left, top, right - left, bottom - top};
}

// A scale of zero or less becomes 1.0.
X11ScreenInfo::X11ScreenInfo(std::shared_ptr<XConnection> connection, double scale)
    : connection_(std::move(connection)), scale_(scale > 0 ? scale : 1.0) {}

std::optional<std::vector<Monitor>> X11ScreenInfo::monitors() {
  return connection_->with_cache([&](Display* d, PropertyCache& cache) -> std::optional<std::vector<Monitor>> {
    Window root = DefaultRootWindow(d);
    std::vector<Monitor> list = randr_monitors(d, root);
    if (list.empty()) {
      int screen = DefaultScreen(d);
      list.push_back(Monitor{
          "screen", {0, 0, double(DisplayWidth(d, screen)), double(DisplayHeight(d, screen))}, {}, 1.0});
    }
    auto area = work_area(d, cache, root);
    for (auto& m : list) {
      // Every monitor gets the same scale and is clipped against the one work area of the current
      // desktop.
      m.work_area = clip_work_area(m.bounds, area);
      m.scale = scale_;
    }
    return list;
  });
}

std::optional<std::pair<double, double>> X11ScreenInfo::cursor() {
  return connection_->with([](Display* d) -> std::optional<std::pair<double, double>> {
    Window root_return, child;
    int root_x, root_y, x, y;
    unsigned int mask;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root_return, &child, &root_x, &root_y, &x, &y, &mask))
      return std::nullopt;  // the pointer is on another screen
    return std::pair{double(root_x), double(root_y)};
  });
}

bool X11ScreenInfo::primary_button_down() {
  // The core protocol reports logical buttons, after any left-handed swap of
  // the pointer mapping: logical button 1 is always the primary one.
  return connection_->with([](Display* d) {
    Window root_return, child;
    int root_x, root_y, x, y;
    unsigned int mask = 0;
    // The result is ignored: if the query fails, mask stays 0 and the answer is false.
    XQueryPointer(d, DefaultRootWindow(d), &root_return, &child, &root_x, &root_y, &x, &y, &mask);
    return (mask & Button1Mask) != 0;
  });
}

std::optional<Foreground> X11ScreenInfo::foreground() {
  // Looked at after every change report: read through the cache.
  return connection_->with_cache([](Display* d, PropertyCache& cache) -> std::optional<Foreground> {
    auto active = x11::first_long_of(cache.read(d, DefaultRootWindow(d), x11::atom(d, "_NET_ACTIVE_WINDOW")),
                                     XA_WINDOW);
    // No active window, or None, means no foreground.
    if (!active || *active == None) return std::nullopt;
    // Reading the active window's type makes the cache follow that window from now on.
    auto types = x11::longs_of(cache.read(d, *active, x11::atom(d, "_NET_WM_WINDOW_TYPE")), XA_ATOM);
    Atom desktop_type = x11::atom(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
    bool is_desktop = types && std::find(types->begin(), types->end(), desktop_type) != types->end();
    return Foreground{*active, is_desktop};
  });
}

std::optional<std::pair<double, double>> X11ScreenInfo::frame_position(std::uint64_t handle) {
  return connection_->with([handle](Display* d) -> std::optional<std::pair<double, double>> {
    const Window window = static_cast<Window>(handle);
    int x = 0, y = 0;
    Window child;
    // The window's own top-left on the root, wherever the window manager's frame put it.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return std::nullopt;
    // An X error (the window is gone) comes back as zeros from a call that still "succeeds".
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes)) return std::nullopt;
    auto extents = x11::read_longs(d, window, x11::atom(d, "_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (extents && extents->size() == 4) {
      // EWMH extents are left, right, top, bottom: subtracting left and top gives the frame's
      // corner, so a client at (105, 130) with extents {5, 5, 30, 5} reports (100, 100).
      x -= static_cast<int>((*extents)[0]);
      y -= static_cast<int>((*extents)[2]);
    }
    return std::pair{double(x), double(y)};
  });
}

// Forwards to the connection, which starts its change thread on the first non-empty listener.
void X11ScreenInfo::on_change(std::function<void()> changed) { connection_->on_change(std::move(changed)); }

}  // namespace quova
