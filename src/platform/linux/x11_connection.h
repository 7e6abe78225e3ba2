#pragma once
// A private X connection for reads from any thread: every use holds its mutex,
// and X errors on it (a window that vanished between two requests) are ignored
// instead of ending the process. Needs XInitThreads before any display opens.

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/linux/x11_change_reports.h"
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
    AfterUse after{*this};
    return std::forward<F>(f)(display_);
  }

  // Runs f(Display*, PropertyCache&) under the connection's lock: reads of
  // properties that are looked at often go through the cache.
  template <class F>
  decltype(auto) with_cache(F&& f) {
    std::lock_guard lock(mutex_);
    AfterUse after{*this};
    return std::forward<F>(f)(display_, cache_);
  }

  // From now on `changed` runs, on a thread of the connection's and under no
  // lock of it, after the server reported a change of a root window property
  // or of the active window's that the cache holds. Replaces the one set
  // before; empty: no more calls (returns once a call under way has ended).
  // Throws Error when the thread cannot be started.
  void on_change(std::function<void()> changed);

 private:
  // Under the lock, after every use: a reply read may have brought change
  // events along, which the socket no longer shows to the reports' thread.
  struct AfterUse {
    XConnection& connection;
    ~AfterUse() { connection.hand_over_changes(); }
  };
  void hand_over_changes();
  bool take_changes();

  std::mutex mutex_;
  Display* display_;
  PropertyCache cache_;
  std::unique_ptr<ChangeReports> reports_;  // from the first on_change on
};

}  // namespace quova
