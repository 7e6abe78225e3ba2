#pragma once
// Layer and visibility control of native windows, by native handle. Main
// thread only. Every call ignores a window that no longer exists.

#include <cstdint>

namespace quova {

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual void show_no_activate(std::uint64_t handle) = 0;
  virtual void hide(std::uint64_t handle) = 0;
  virtual bool is_visible(std::uint64_t handle) = 0;
  virtual void set_keep_above(std::uint64_t handle, bool on) = 0;
  virtual void set_keep_below(std::uint64_t handle, bool on) = 0;
  virtual void raise(std::uint64_t handle) = 0;
  virtual void lower(std::uint64_t handle) = 0;
  // No taskbar or pager entry; shown on every desktop as far as the window
  // manager is concerned (the program shows and hides it by its own desktop).
  virtual void set_tool_window(std::uint64_t handle) = 0;
  virtual bool is_on_current_desktop(std::uint64_t handle) = 0;
  virtual void move_to_current_desktop(std::uint64_t handle) = 0;
};

}  // namespace quova
