#include "x11_environment.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>

#include "platform/linux/linux_platform.h"

namespace quova::testing {

namespace {

std::unique_ptr<XSession> g_session;

class X11Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    prepare_x11_threads();
    g_session = std::make_unique<XSession>(true);
    ::setenv("DISPLAY", g_session->display().c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    g_session->run({"wmctrl", "-n", "2"});
    g_session->run({"wmctrl", "-s", "0"});
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("GTK cannot open " + g_session->display());
  }

  void TearDown() override {
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_close(display);
    g_session.reset();
  }
};

const auto* const g_registered = ::testing::AddGlobalTestEnvironment(new X11Environment);

}  // namespace

XSession& shared_session() { return *g_session; }

void pump_gtk() {
  GdkDisplay* display = gdk_display_get_default();
  if (display) gdk_display_sync(display);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace quova::testing
