#include "platform/linux/x11_connection.h"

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

}  // namespace quova
