#pragma once
// The platform services on an X11 desktop with GTK: the window manager's
// desktops as the user registry, screen queries over a private X connection,
// and window layers through GDK.
//
// prepare_x11_threads() must run first thing in main, before GTK or anything
// else opens a display; LinuxPlatform is made on the main thread after GTK
// is initialised.

#include <memory>

#include "platform/linux/gdk_window_system.h"
#include "platform/linux/x11_screen_info.h"
#include "platform/linux/x11_user_registry.h"
#include "platform/platform.h"

namespace quova {

// Lets several threads use Xlib (each on its own connection).
void prepare_x11_threads();

class LinuxPlatform {
 public:
  // Opens a private connection to GDK's display. Throws Error when it cannot.
  LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform platform() { return Platform{*registry_, *screen_, *windows_}; }

 private:
  std::shared_ptr<XConnection> connection_;
  std::unique_ptr<X11UserRegistry> registry_;
  std::unique_ptr<X11ScreenInfo> screen_;
  std::unique_ptr<GdkWindowSystem> windows_;
};

}  // namespace quova
