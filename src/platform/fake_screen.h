#pragma once
// Monitors, cursor, button and foreground window set by tests and the dev host.
// Safe to use from any thread. Starts with one 1920 x 1080 monitor (a 40 px panel
// at the bottom), the cursor at its centre, the button up and no foreground window.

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

  // None: the monitors cannot be listed.
  void set_monitors(std::optional<std::vector<Monitor>> monitors);
  void set_cursor(std::optional<std::pair<double, double>> physical);
  void set_primary_button(bool down);
  void set_foreground(std::optional<Foreground> foreground);

 private:
  std::mutex mutex_;
  std::optional<std::vector<Monitor>> monitors_;
  std::optional<std::pair<double, double>> cursor_;
  bool button_down_ = false;
  std::optional<Foreground> foreground_;
};

}  // namespace quova
