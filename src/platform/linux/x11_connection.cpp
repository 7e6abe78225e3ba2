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
  reports_.reset();  // its thread waits on the socket
  XCloseDisplay(display_);
  release(display_);
}

void XConnection::on_change(std::function<void()> changed) {
  std::unique_lock lock(mutex_);
  if (!reports_) {
    if (!changed) return;
    cache_.watch_root(display_);
    XFlush(display_);
    reports_ = std::make_unique<ChangeReports>(ConnectionNumber(display_), [this] { return take_changes(); });
  }
  // Not under the lock: a call under way may be reading through this connection.
  lock.unlock();
  reports_->set_listener(std::move(changed));
}

void XConnection::hand_over_changes() {
  if (!reports_) return;
  if (XEventsQueued(display_, QueuedAfterReading) > 0 || cache_.dropped()) reports_->wake();
}

bool XConnection::take_changes() {
  std::lock_guard lock(mutex_);
  cache_.take_changes(display_, true);
  return cache_.take_dropped();
}

}  // namespace quova
