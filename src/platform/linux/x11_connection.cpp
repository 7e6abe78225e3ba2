#include "platform/linux/x11_connection.h"

#include <X11/Xatom.h>

#include <set>

#include "core/error.h"

namespace quova {

namespace {

// Xlib has one error handler per process. Ours swallows errors on our own
// connections and hands every other error to the handler installed before it
// (GDK's, or Xlib's default).
std::mutex g_handler_mutex;
std::set<Display*>* g_ours = new std::set<Display*>;
XErrorHandler g_previous = nullptr;

int on_x_error(Display* display, XErrorEvent* event) {
  XErrorHandler previous;
  {
    std::lock_guard lock(g_handler_mutex);
    if (g_ours->count(display)) return 0;
    previous = g_previous;
  }
  return previous ? previous(display, event) : 0;
}

void adopt(Display* display) {
  std::lock_guard lock(g_handler_mutex);
  static bool installed = false;
  if (!installed) {
    g_previous = XSetErrorHandler(on_x_error);
    installed = true;
  }
  g_ours->insert(display);
}

void release(Display* display) {
  std::lock_guard lock(g_handler_mutex);
  g_ours->erase(display);
}

}  // namespace

XConnection::XConnection(const char* display_name) : display_(XOpenDisplay(display_name)) {
  if (!display_) throw Error("cannot open the X display");
  adopt(display_);
}

XConnection::~XConnection() {
  XCloseDisplay(display_);
  release(display_);
}

namespace x11 {

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

namespace {

struct Property {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  ~Property() {
    if (data) XFree(data);
  }
};

bool read_property(Display* display, Window window, Atom property, Property& out) {
  unsigned long remaining = 0;
  // 64 K items is far beyond any property read here; a longer one is cut.
  int status = XGetWindowProperty(display, window, property, 0, 65536, False, AnyPropertyType, &out.type,
                                  &out.format, &out.count, &remaining, &out.data);
  return status == Success && out.type != None;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> read_longs(Display* display, Window window, Atom property,
                                                     Atom type) {
  Property p;
  if (!read_property(display, window, property, p) || p.type != type || p.format != 32) return std::nullopt;
  // Format-32 data arrives as an array of C longs, whatever their width.
  auto* items = reinterpret_cast<unsigned long*>(p.data);
  std::vector<std::uint32_t> out;
  for (unsigned long i = 0; i < p.count; ++i) out.push_back(static_cast<std::uint32_t>(items[i]));
  return out;
}

std::optional<std::string> read_bytes(Display* display, Window window, Atom property, Atom type) {
  Property p;
  if (!read_property(display, window, property, p) || p.type != type || p.format != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p.data), p.count);
}

std::optional<std::uint32_t> read_long(Display* display, Window window, const char* property, Atom type) {
  auto items = read_longs(display, window, atom(display, property), type);
  if (!items || items->empty()) return std::nullopt;
  return items->front();
}

}  // namespace x11
}  // namespace quova
