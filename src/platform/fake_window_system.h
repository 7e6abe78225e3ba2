#pragma once
// Native windows as plain state, with a log of every change asked for, in
// order. Tests and the dev host drive it; safe to use from any thread.
//
// Log lines: "show H", "hide H", "above H on|off", "below H on|off", "raise H",
// "lower H", "tool H", "follow H" (moved to the current desktop), H in decimal.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace quova {

struct FakeNativeWindow {
  bool visible = false;
  bool above = false;
  bool below = false;
  bool tool = false;
  bool on_current_desktop = true;
  int raises = 0;
  int lowers = 0;
  int follows = 0;  // moves to the current desktop
};

class FakeWindowSystem : public WindowSystem {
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

  // None for a handle nothing was ever asked of.
  std::optional<FakeNativeWindow> window(std::uint64_t handle);
  void set_visible(std::uint64_t handle, bool visible);
  void set_on_current_desktop(std::uint64_t handle, bool on);

  std::vector<std::string> log();
  std::vector<std::string> take_log();  // and forget it
  // The log lines about one handle.
  std::vector<std::string> log_for(std::uint64_t handle);

 private:
  FakeNativeWindow& at(std::uint64_t handle);
  void record(std::string line);

  std::mutex mutex_;
  std::map<std::uint64_t, FakeNativeWindow> windows_;
  std::vector<std::string> log_;
};

}  // namespace quova
