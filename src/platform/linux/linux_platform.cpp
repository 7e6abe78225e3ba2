/*
 * Builds the Linux platform: one private X connection shared by the user registry and screen
 * queries, and a GDK window system.
 */
#include "platform/linux/linux_platform.h"

#include <gdk/gdkx.h>

namespace quova {

namespace {

double desktop_scale() {
  GdkWindow* root = gdk_get_default_root_window();
  return root ? gdk_window_get_scale_factor(root) : 1.0;
}

const char* display_name() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gdk_display_get_name(display) : nullptr;
}

}  // namespace

void prepare_x11_threads() { XInitThreads(); }

// Members are built in declaration order, so connection_ exists before the two objects that share
// it.
LinuxPlatform::LinuxPlatform()
    : connection_(std::make_shared<XConnection>(display_name())),
      registry_(std::make_unique<X11UserRegistry>(connection_)),
      screen_(std::make_unique<X11ScreenInfo>(connection_, desktop_scale())),
      windows_(std::make_unique<GdkWindowSystem>()) {}

}  // namespace quova
