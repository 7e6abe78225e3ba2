#include "platform/linux/x11_property_cache.h"

namespace quova {

namespace {
constexpr std::chrono::milliseconds kSocketReadGap{20};
}  // namespace

std::optional<x11::PropertyValue> PropertyCache::read(Display* display, Window window, Atom property) {
  if (!started_) {
    // Asked for before anything is read: a change after this point always reports.
    root_ = DefaultRootWindow(display);
    XSelectInput(display, root_, PropertyChangeMask);
    started_ = true;
  }
  take_changes(display);
  if (window != root_ && window != followed_) follow(display, window);
  const auto key = std::pair{window, property};
  auto found = values_.find(key);
  if (found == values_.end()) found = values_.emplace(key, x11::read_value(display, window, property)).first;
  return found->second;
}

void PropertyCache::take_changes(Display* display) {
  // A look reads several properties in a row: the socket is read once for them
  // (without asking the server anything), what is already queued every time.
  const auto now = std::chrono::steady_clock::now();
  int mode = QueuedAlready;
  if (now - last_socket_read_ >= kSocketReadGap) {
    mode = QueuedAfterReading;
    last_socket_read_ = now;
  }
  while (XEventsQueued(display, mode) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify) {
      values_.erase(std::pair{event.xproperty.window, event.xproperty.atom});
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == followed_) {
      // Its id may come back on a new window.
      forget(followed_);
      followed_ = 0;
    }
  }
}

void PropertyCache::follow(Display* display, Window window) {
  if (followed_ != 0) {
    XSelectInput(display, followed_, NoEventMask);  // an error for a window gone is ignored
    forget(followed_);
  }
  XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
  followed_ = window;
}

void PropertyCache::forget(Window window) {
  std::erase_if(values_, [window](const auto& item) { return item.first.first == window; });
}

}  // namespace quova
