/*
 * Records native window calls for tests. Each handle's state sits in windows_, which is created on
 * first touch, and each operation is appended to a text log as "op handle" with an optional
 * on/off, all under one mutex. The test setters set_visible and set_on_current_desktop change
 * state without logging anything. log copies the record, take_log copies and empties it, and
 * log_for filters it by handle.
 */
#include "platform/fake_window_system.h"

#include <utility>

namespace quova {

namespace {
// For example, line("show", 7) gives "show 7" and line("above", 7, true) gives "above 7 on".
std::string line(const char* op, std::uint64_t handle) {
  return std::string(op) + " " + std::to_string(handle);
}
std::string line(const char* op, std::uint64_t handle, bool on) {
  return line(op, handle) + (on ? " on" : " off");
}
}  // namespace

// operator[] default-constructs a window on first use. The caller must already hold mutex_.
FakeNativeWindow& FakeWindowSystem::at(std::uint64_t handle) { return windows_[handle]; }

// The log is written without locking, so the caller must already hold mutex_.
void FakeWindowSystem::record(std::string entry) { log_.push_back(std::move(entry)); }

void FakeWindowSystem::show_no_activate(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  at(handle).visible = true;
  record(line("show", handle));
}

void FakeWindowSystem::hide(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  at(handle).visible = false;
  record(line("hide", handle));
}

bool FakeWindowSystem::is_visible(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(handle);
  // An unknown handle reads as not visible, and the query creates no entry for it.
  return it != windows_.end() && it->second.visible;
}

void FakeWindowSystem::set_keep_above(std::uint64_t handle, bool on) {
  std::lock_guard lock(mutex_);
  at(handle).above = on;
  if (on) at(handle).below = false;  // one window is never held both ways
  record(line("above", handle, on));
}

void FakeWindowSystem::set_keep_below(std::uint64_t handle, bool on) {
  std::lock_guard lock(mutex_);
  at(handle).below = on;
  if (on) at(handle).above = false;
  record(line("below", handle, on));
}

void FakeWindowSystem::raise(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  at(handle).raises++;
  record(line("raise", handle));
}

void FakeWindowSystem::lower(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  at(handle).lowers++;
  record(line("lower", handle));
}

void FakeWindowSystem::set_tool_window(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  at(handle).tool = true;
  record(line("tool", handle));
}

bool FakeWindowSystem::is_on_current_desktop(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(handle);
  // Unlike visibility, an unknown handle counts as being on the current desktop.
  return it == windows_.end() || it->second.on_current_desktop;
}

void FakeWindowSystem::move_to_current_desktop(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  at(handle).on_current_desktop = true;
  // The follows counter lets tests see how many times the window was moved.
  at(handle).follows++;
  record(line("follow", handle));
}

std::optional<FakeNativeWindow> FakeWindowSystem::window(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(handle);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

void FakeWindowSystem::set_visible(std::uint64_t handle, bool visible) {
  std::lock_guard lock(mutex_);
  // This test setter changes state without writing to the log, unlike show and hide.
  at(handle).visible = visible;
}

void FakeWindowSystem::set_on_current_desktop(std::uint64_t handle, bool on) {
  std::lock_guard lock(mutex_);
  at(handle).on_current_desktop = on;
}

std::vector<std::string> FakeWindowSystem::log() {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<std::string> FakeWindowSystem::take_log() {
  std::lock_guard lock(mutex_);
  // The log is returned and emptied under one lock, so no entry is lost between the two steps.
  return std::exchange(log_, {});
}

std::vector<std::string> FakeWindowSystem::log_for(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  const std::string tail = " " + std::to_string(handle);
  for (const auto& entry : log_) {
    // Every entry contains a space, so rest starts at the handle. For example, with handle 7,
    // "above 7 on" gives " 7 on" and matches, while "show 70" gives " 70" and does not.
    auto rest = entry.substr(entry.find(' '));
    if (rest == tail || rest.starts_with(tail + " ")) out.push_back(entry);
  }
  return out;
}

}  // namespace quova
