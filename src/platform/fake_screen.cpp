/*
 * Stands in for the screen in tests. Each getter returns a copy of its state under mutex_, and
 * each setter replaces that state. The change callback is kept under a separate report_mutex_, so
 * report_change can run it while the callback itself queries the screen through the getters.
 */
#include "platform/fake_screen.h"

namespace quova {

// The work area is 40 px shorter than the monitor, and the cursor starts at the monitor's centre.
FakeScreen::FakeScreen()
    : monitors_(std::vector<Monitor>{Monitor{"fake-0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0}}),
      cursor_(std::pair{960.0, 540.0}) {}

std::optional<std::vector<Monitor>> FakeScreen::monitors() {
  std::lock_guard lock(mutex_);
  return monitors_;
}

std::optional<std::pair<double, double>> FakeScreen::cursor() {
  std::lock_guard lock(mutex_);
  return cursor_;
}

bool FakeScreen::primary_button_down() {
  std::lock_guard lock(mutex_);
  return button_down_;
}

std::optional<Foreground> FakeScreen::foreground() {
  std::lock_guard lock(mutex_);
  return foreground_;
}

std::optional<std::pair<double, double>> FakeScreen::frame_position(std::uint64_t handle) {
  std::lock_guard lock(mutex_);
  auto it = frames_.find(handle);
  if (it == frames_.end()) return std::nullopt;
  // A handle that was never set, or was cleared, gives nullopt.
  return it->second;
}

void FakeScreen::set_frame_position(std::uint64_t handle, std::optional<std::pair<double, double>> physical) {
  std::lock_guard lock(mutex_);
  // Passing nullopt removes the entry, so the handle goes back to being unknown.
  if (physical)
    frames_[handle] = *physical;
  else
    frames_.erase(handle);
}

void FakeScreen::set_monitors(std::optional<std::vector<Monitor>> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void FakeScreen::set_cursor(std::optional<std::pair<double, double>> physical) {
  std::lock_guard lock(mutex_);
  cursor_ = physical;
}

void FakeScreen::set_primary_button(bool down) {
  std::lock_guard lock(mutex_);
  button_down_ = down;
}

void FakeScreen::set_foreground(std::optional<Foreground> foreground) {
  std::lock_guard lock(mutex_);
  foreground_ = foreground;
}

void FakeScreen::on_change(std::function<void()> changed) {
  std::lock_guard lock(report_mutex_);
  on_change_ = std::move(changed);
}

void FakeScreen::report_change() {
  std::lock_guard lock(report_mutex_);
  // The callback runs with report_mutex_ held, so it must not call on_change or report_change,
  // because that mutex is not recursive.
  if (on_change_) on_change_();
}

}  // namespace quova
