// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/app.h"
#include "desktops/desktops.h"
#include "shell/fake_shell.h"
#include "windows/desktop_watcher.h"
#include "windows/layers.h"
// The X headers last: their macros clash with names above.
#include "platform/linux/gdk_window_system.h"
#include "platform/linux/x11_screen_info.h"
#include "platform/linux/x11_user_registry.h"
#include "x11_environment.h"

namespace quova {
namespace {

using testing::eventually;
using testing::mapped;
using testing::pump_gtk;
using testing::shared_session;
using testing::TestWindow;

std::string hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// What one pass of the desktop watcher asks the X server, counted by the
// connection's request numbers: every request, answered or not, takes one.
struct WatchCost : ::testing::Test {
  std::shared_ptr<XConnection> connection = std::make_shared<XConnection>(shared_session().display().c_str());
  X11UserRegistry registry{connection};
  X11ScreenInfo screen{connection, 1.0};
  GdkWindowSystem windows;
  FakeShell shell;
  App app{shell, Platform{registry, screen, windows}};
  int resyncs = 0;

  WatchCost() { app.set_core(std::make_shared<Core>(Connection{})); }
  ~WatchCost() override { testing::switch_desktop(0); }

  unsigned long requests() {
    return connection->with([](Display* d) { return XNextRequest(d); });
  }

  // The requests of the next pass.
  unsigned long pass() {
    unsigned long before = requests();
    shell.advance(kDesktopWatchPeriod);
    return requests() - before;
  }

  // A pass a moment later, as the next look of the running program comes.
  unsigned long later_pass() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return pass();
  }

  void start() {
    start_desktop_watcher(app, [this](App&) { ++resyncs; });
    pass();  // the first look at the foreground reads it
  }
};

TEST_F(WatchCost, APassWhileNothingChangesAsksNothing) {
  start();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(later_pass(), 0u) << "pass " << i;
  EXPECT_EQ(resyncs, 0);
}

TEST_F(WatchCost, APassAfterADesktopSwitchReadsOnlyTheCurrentDesktop) {
  auto desktops = read_desktop_list(registry);
  ASSERT_EQ(desktops.size(), 2u);
  start();
  for (std::size_t to : {1u, 0u}) {
    const int before = resyncs;
    testing::switch_desktop(int(to));
    unsigned long cost = 0;
    for (int i = 0; i < 40 && resyncs == before; ++i) cost += later_pass();  // the event may come a moment later
    EXPECT_EQ(resyncs, before + 1);
    EXPECT_EQ(app.layers().cached_token(), desktops[to].token);
    EXPECT_LE(cost, 2u) << "to desktop " << to;
    EXPECT_EQ(later_pass(), 0u) << "nothing more while it stays";
  }
}

TEST_F(WatchCost, APassAfterTheForegroundChangesReadsItAndItsTypeOnce) {
  TestWindow one, two;
  gtk_widget_show(one.widget);
  gtk_widget_show(two.widget);
  ASSERT_TRUE(eventually([&] { return mapped(one.xid) && mapped(two.xid); }, pump_gtk));
  start();
  for (auto xid : {one.xid, two.xid, one.xid}) {
    shared_session().run({"wmctrl", "-i", "-a", std::to_string(xid)});
    // Seen by another client first, so that the passes below find the change.
    ASSERT_TRUE(eventually([&] {
      return testing::has(shared_session().run({"xprop", "-root", "_NET_ACTIVE_WINDOW"}),
                          "window id # 0x" + hex(xid));
    }));
    unsigned long cost = 0;
    for (int i = 0; i < 4; ++i) cost += later_pass();
    // Two reads (the active window, its type) and two event selections that
    // the server does not answer (off the window left, onto the new one).
    EXPECT_GT(cost, 0u) << "the change was read";
    EXPECT_LE(cost, 4u) << xid;
    EXPECT_EQ(later_pass(), 0u) << "nothing more while it stays in front";
    auto fg = screen.foreground();
    EXPECT_TRUE(fg && fg->handle == xid && !fg->is_desktop);
  }
}

TEST_F(WatchCost, ReadsAgainWhatChangedAndOnlyThat) {
  auto set_names = [&](const std::string& nul_separated) {
    // Another client's change, as a pager would make it.
    shared_session().run({"xprop", "-root", "-format", "_NET_DESKTOP_NAMES", "8u", "-set",
                          "_NET_DESKTOP_NAMES", nul_separated});
  };
  auto first_label = [&] { return read_desktop_list(registry).front().key.label; };
  set_names("Alpha");
  EXPECT_TRUE(eventually([&] { return first_label() == "Alpha"; }));
  unsigned long before = requests();
  EXPECT_EQ(first_label(), "Alpha");
  EXPECT_EQ(requests(), before) << "unchanged: kept";
  set_names("Beta");
  EXPECT_TRUE(eventually([&] { return first_label() == "Beta"; })) << first_label();
}

}  // namespace
}  // namespace quova
