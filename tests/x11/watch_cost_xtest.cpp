// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/app.h"
#include "desktops/desktops.h"
#include "shell/fake_shell.h"
#include "windows/desktop_watcher.h"
#include "windows/layers.h"
// The X headers last: their macros clash with names above.
#include <X11/Xatom.h>

#include "platform/linux/gdk_window_system.h"
#include "platform/linux/x11_screen_info.h"
#include "platform/linux/x11_user_registry.h"
#include "x11_environment.h"

namespace quova {
namespace {

using testing::eventually;
using testing::shared_session;

// What one pass of the desktop watcher asks the X server, counted by the
// connection's request numbers: every request, answered or not, takes one.
struct WatchCostOn : ::testing::Test {
  explicit WatchCostOn(const std::string& display) : connection(std::make_shared<XConnection>(display.c_str())) {
    app.set_core(std::make_shared<Core>(Connection{}));
  }

  std::shared_ptr<XConnection> connection;
  X11UserRegistry registry{connection};
  X11ScreenInfo screen{connection, 1.0};
  GdkWindowSystem windows;
  FakeShell shell;
  App app{shell, Platform{registry, screen, windows}};
  int resyncs = 0;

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

// On the shared session, whose window manager switches desktops.
struct WatchCost : WatchCostOn {
  WatchCost() : WatchCostOn(shared_session().display()) {}
  ~WatchCost() override { testing::switch_desktop(0); }
};

// On a display of its own without a window manager, where the foreground
// changes only by this test's hand: one change is one write of the root's
// property and so one notification. (A window manager may write it twice for
// one activation, with none between, and each write rightly costs a read.)
struct WatchCostWithoutWindowManager : WatchCostOn {
  static inline std::unique_ptr<testing::XSession> bare;
  static void SetUpTestSuite() { bare = std::make_unique<testing::XSession>(false); }
  static void TearDownTestSuite() { bare.reset(); }

  WatchCostWithoutWindowManager() : WatchCostOn(bare->display()) {}
  ~WatchCostWithoutWindowManager() override {
    if (!hand) return;
    for (Window w : made) XDestroyWindow(hand, w);
    XCloseDisplay(hand);
  }

  // Another client's connection: the one that makes windows and changes the foreground.
  Display* hand = XOpenDisplay(bare->display().c_str());
  std::vector<Window> made;

  Window normal_window() {
    Window w = XCreateSimpleWindow(hand, DefaultRootWindow(hand), 0, 0, 200, 150, 0, 0, 0);
    long type = long(XInternAtom(hand, "_NET_WM_WINDOW_TYPE_NORMAL", False));
    XChangeProperty(hand, w, XInternAtom(hand, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    made.push_back(w);
    return w;
  }

  // As a window manager announces the window it activated; done once the
  // server has it, and so has sent the watcher's connection its notification.
  void bring_forward(Window w) {
    long value = long(w);
    XChangeProperty(hand, DefaultRootWindow(hand), XInternAtom(hand, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(hand, False);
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

TEST_F(WatchCostWithoutWindowManager, APassAfterTheForegroundChangesReadsItAndItsTypeOnce) {
  ASSERT_NE(hand, nullptr);
  const Window one = normal_window(), two = normal_window();
  bring_forward(normal_window());  // as on a desktop, where some window always is in front
  start();
  for (Window xid : {one, two, one}) {
    bring_forward(xid);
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
