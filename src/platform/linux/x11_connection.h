#pragma once
// A private X connection for reads from any thread: every use holds its mutex,
// and X errors on it (a window that vanished between two requests) are ignored
// instead of ending the process. Needs XInitThreads before any display opens.

#include <X11/Xlib.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

 private:
  std::mutex mutex_;
  Display* display_;
};

namespace x11 {

Atom atom(Display* display, const char* name);

// Format-32 items of a property (CARDINAL, WINDOW, ATOM), none when it is missing,
// of another type or the window is gone.
std::optional<std::vector<std::uint32_t>> read_longs(Display* display, Window window, Atom property,
                                                     Atom type);
// Format-8 bytes of a property (UTF8_STRING, STRING).
std::optional<std::string> read_bytes(Display* display, Window window, Atom property, Atom type);

// The first item of a format-32 property.
std::optional<std::uint32_t> read_long(Display* display, Window window, const char* property, Atom type);

}  // namespace x11
}  // namespace quova
