/*
 * Keeps property values between reads and drops them when PropertyNotify or DestroyNotify events
 * arrive on the same connection. read pulls in pending events first, so a value it returns
 * reflects every event received so far.
 */
#include "platform/linux/x11_property_cache.h"

namespace quova {

namespace {
// Without read_socket, the socket is read at most once per 20 ms; calls in between only scan
// events Xlib already queued.
constexpr std::chrono::milliseconds kSocketReadGap{20};
}  // namespace

std::optional<x11::PropertyValue> PropertyCache::read(Display* display, Window window, Atom property) {
  // Asked for before anything is read: a change after this point always reports.
  watch_root(display);
  take_changes(display, false);
  // Following another window drops the previous one's values, so only one non-root window is held
  // at a time.
  if (window != root_ && window != followed_) follow(display, window);
  const auto key = std::pair{window, property};
  auto found = values_.find(key);
  // A missing property is kept too, as none, until an event says it changed.
  if (found == values_.end()) found = values_.emplace(key, x11::read_value(display, window, property)).first;
  return found->second;
}

void PropertyCache::watch_root(Display* display) {
  if (started_) return;
  root_ = DefaultRootWindow(display);
  XSelectInput(display, root_, PropertyChangeMask);
  started_ = true;
}

void PropertyCache::take_changes(Display* display, bool read_socket) {
  const auto now = std::chrono::steady_clock::now();
  int mode = QueuedAlready;
  if (read_socket || now - last_socket_read_ >= kSocketReadGap) {
    mode = QueuedAfterReading;
    last_socket_read_ = now;
  }
  while (XEventsQueued(display, mode) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify) {
      // dropped_ is set only when a held value goes, so events for properties never read report
      // nothing.
      if (values_.erase(std::pair{event.xproperty.window, event.xproperty.atom}) > 0) dropped_ = true;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == followed_) {
      // Its id may come back on a new window.
      if (forget(followed_)) dropped_ = true;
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

bool PropertyCache::forget(Window window) {
  return std::erase_if(values_, [window](const auto& item) { return item.first.first == window; }) > 0;
}

}  // namespace quova
