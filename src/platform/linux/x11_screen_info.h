#pragma once
// Monitors (XRandR), work areas (_NET_WORKAREA), the pointer and the active
// window, read over a private X connection. Safe to call from any thread.

#include <memory>

#include "platform/linux/x11_connection.h"
#include "platform/screen_info.h"

namespace quova {

class X11ScreenInfo : public ScreenInfo {
 public:
  // `scale`: the desktop's scale factor (X has one for all monitors), read by
  // the caller on the main thread from GDK.
  X11ScreenInfo(std::shared_ptr<XConnection> connection, double scale);

  std::optional<std::vector<Monitor>> monitors() override;
  std::optional<std::pair<double, double>> cursor() override;
  bool primary_button_down() override;
  std::optional<Foreground> foreground() override;
  std::optional<std::pair<double, double>> frame_position(std::uint64_t handle) override;
  // The desktops (X11UserRegistry) and the foreground are read through the
  // same connection's cache: a change of either is a change of a value it holds.
  void on_change(std::function<void()> changed) override;

 private:
  std::shared_ptr<XConnection> connection_;
  double scale_;
};

// The part of `bounds` inside `work_area`, or `bounds` when they do not meet.
PhysicalRect clip_work_area(const PhysicalRect& bounds, const std::optional<PhysicalRect>& work_area);

}  // namespace quova
