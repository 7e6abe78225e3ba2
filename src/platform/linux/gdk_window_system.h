#pragma once
// Layers and visibility of the program's own windows on X11, through GDK and
// the window manager (EWMH). Main thread only. A handle is an X window id of
// one of our toplevels; ids GDK does not know are ignored.
//
// Unmapping a window makes the window manager forget its state (above, below,
// sticky, hints), so every show puts back what was last asked for.

#include <cstdint>
#include <map>

#include "platform/window_system.h"

namespace quova {

class GdkWindowSystem : public WindowSystem {
 public:
  void show_no_activate(std::uint64_t handle) override;
  void hide(std::uint64_t handle) override;
  bool is_visible(std::uint64_t handle) override;
  void set_keep_above(std::uint64_t handle, bool on) override;
  void set_keep_below(std::uint64_t handle, bool on) override;
  void raise(std::uint64_t handle) override;
  void lower(std::uint64_t handle) override;
  void set_tool_window(std::uint64_t handle) override;
  bool is_on_current_desktop(std::uint64_t handle) override;
  void move_to_current_desktop(std::uint64_t handle) override;

 private:
  struct Wanted {
    bool above = false;
    bool below = false;
    bool tool = false;
  };
  void reapply(std::uint64_t handle);

  std::map<std::uint64_t, Wanted> wanted_;
};

}  // namespace quova
