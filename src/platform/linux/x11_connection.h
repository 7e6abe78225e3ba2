#pragma once
// A private X connection for reads from any thread: every use holds its mutex,
// and X errors on it (a window that vanished between two requests) are ignored
// instead of ending the process. Needs XInitThreads before any display opens.

#include <X11/Xlib.h>

#include <mutex>

#include "platform/linux/x11_property.h"
#include "platform/linux/x11_property_cache.h"

namespace quova {

class XConnection {
 public:
  // `display_name` null: $DISPLAY. Throws Error when the display cannot be opened.
  explicit XConnection(const char* display_name);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // Runs f(Display*) under the connection's lock.
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(display_);
  }

  // Runs f(Display*, PropertyCache&) under the connection's lock: reads of
  // properties that are looked at often go through the cache.
  template <class F>
  decltype(auto) with_cache(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(display_, cache_);
  }

 private:
  std::mutex mutex_;
  Display* display_;
  PropertyCache cache_;
};

}  // namespace quova
