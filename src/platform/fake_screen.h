#pragma once
// Monitors, cursor, button and foreground window set by tests and the dev host.
// Safe to use from any thread. Starts with one 1920 x 1080 monitor (a 40 px panel
// at the bottom), the cursor at its centre, the button up and no foreground window.
// Nothing here tells of a change by itself: whoever changes the desktops (in
// the fake registry) or the foreground says so with report_change().

#include <map>
#include <mutex>

#include "platform/screen_info.h"

namespace quova {

class FakeScreen : public ScreenInfo {
 public:
  FakeScreen();

  std::optional<std::vector<Monitor>> monitors() override;
  std::optional<std::pair<double, double>> cursor() override;
  bool primary_button_down() override;
  std::optional<Foreground> foreground() override;
  std::optional<std::pair<double, double>> frame_position(std::uint64_t handle) override;
  void on_change(std::function<void()> changed) override;

  // None: the monitors cannot be listed.
  void set_monitors(std::optional<std::vector<Monitor>> monitors);
  void set_cursor(std::optional<std::pair<double, double>> physical);
  void set_primary_button(bool down);
  void set_foreground(std::optional<Foreground> foreground);
  // None (the start for every window): the window cannot be asked about.
  void set_frame_position(std::uint64_t handle, std::optional<std::pair<double, double>> physical);
  // As the platform reports a change: runs the function set by on_change (if
  // any) on this thread, and returns when it has.
  void report_change();

 private:
  std::mutex mutex_;
  std::optional<std::vector<Monitor>> monitors_;
  std::optional<std::pair<double, double>> cursor_;
  bool button_down_ = false;
  std::optional<Foreground> foreground_;
  std::map<std::uint64_t, std::pair<double, double>> frames_;
  // Apart from mutex_: the function reads this screen.
  std::mutex report_mutex_;
  std::function<void()> on_change_;
};

}  // namespace quova
