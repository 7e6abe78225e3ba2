// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// What the desktop watcher asks the X server, counted by the connection's
// request numbers: every request, answered or not, takes one. The watcher
// looks on the connection's own thread when the server reports a change.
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

  // The requests made since `before`, once `looked` holds (the main thread's
  // queue run meanwhile) and then nothing more has been asked for 300 ms.
  unsigned long cost_since(unsigned long before, const std::function<bool()>& looked) {
    EXPECT_TRUE(eventually([&] {
      shell.drain();
      return looked();
    }));
    unsigned long seen = requests();
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const unsigned long now = requests();
      if (now == seen) break;
      seen = now;
    }
    shell.drain();
    return seen - before;
  }

  // Nothing asked over a while, as in an idle program.
  unsigned long cost_of_a_quiet_second() {
    const unsigned long before = requests();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shell.drain();
    return requests() - before;
  }

  void start() {
    const unsigned long before = requests();
    start_desktop_watcher(app, [this](App&) { ++resyncs; });
    cost_since(before, [] { return true; });  // the first look reads what is in front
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
  static inline std::unique_ptr<testing::BareSession> bare;
  static void SetUpTestSuite() { bare = std::make_unique<testing::BareSession>(); }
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

  Window window_of_type(const char* type) {
    Window w = XCreateSimpleWindow(hand, DefaultRootWindow(hand), 0, 0, 200, 150, 0, 0, 0);
    set_type(w, type);
    made.push_back(w);
    return w;
  }
  Window normal_window() { return window_of_type("_NET_WM_WINDOW_TYPE_NORMAL"); }
  Window desktop_window() { return window_of_type("_NET_WM_WINDOW_TYPE_DESKTOP"); }

  void set_type(Window w, const char* type) {
    long value = long(XInternAtom(hand, type, False));
    XChangeProperty(hand, w, XInternAtom(hand, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
    XSync(hand, False);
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

TEST_F(WatchCost, NothingIsAskedWhileNothingChanges) {
  start();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cost_of_a_quiet_second(), 0u) << "second " << i;
  EXPECT_EQ(resyncs, 0);
}

TEST_F(WatchCost, ADesktopSwitchIsSeenFromTheServersEventAndReadsOnlyTheCurrentDesktop) {
  auto desktops = read_desktop_list(registry);
  ASSERT_EQ(desktops.size(), 2u);
  start();
  for (std::size_t to : {1u, 0u}) {
    const int before = resyncs;
    const unsigned long asked = requests();
    testing::switch_desktop(int(to));
    EXPECT_LE(cost_since(asked, [&] { return resyncs > before; }), 2u) << "to desktop " << to;
    EXPECT_EQ(resyncs, before + 1);
    EXPECT_EQ(app.layers().cached_token(), desktops[to].token);
    EXPECT_EQ(cost_of_a_quiet_second(), 0u) << "nothing more while it stays";
  }
}

TEST_F(WatchCostWithoutWindowManager, AForegroundChangeIsSeenFromTheServersEventAndReadsItAndItsTypeOnce) {
  ASSERT_NE(hand, nullptr);
  const Window one = normal_window(), two = normal_window();
  bring_forward(normal_window());  // as on a desktop, where some window always is in front
  start();
  for (Window xid : {one, two, one}) {
    const unsigned long asked = requests();
    bring_forward(xid);
    // Two reads (the active window, its type) and two event selections that
    // the server does not answer (off the window left, onto the new one).
    const unsigned long cost = cost_since(asked, [&] { return requests() > asked; });
    EXPECT_GT(cost, 0u) << "the change was read";
    EXPECT_LE(cost, 4u) << xid;
    EXPECT_EQ(cost_of_a_quiet_second(), 0u) << "nothing more while it stays in front";
    const unsigned long kept = requests();
    auto fg = screen.foreground();
    EXPECT_TRUE(fg && fg->handle == xid && !fg->is_desktop);
    EXPECT_EQ(requests(), kept) << "what the watcher read is kept";
  }
}

TEST_F(WatchCostWithoutWindowManager, TheDesktopComingToTheFrontAndLeavingIsSeenFromTheServersEvents) {
  ASSERT_NE(hand, nullptr);
  const Window other = normal_window(), desktop = desktop_window();
  bring_forward(other);
  start();
  ASSERT_FALSE(app.layers().desktop_focused());
  bring_forward(desktop);
  EXPECT_TRUE(eventually([&] {
    shell.drain();
    return app.layers().desktop_focused();
  }));
  bring_forward(other);
  EXPECT_TRUE(eventually([&] {
    shell.drain();
    return !app.layers().desktop_focused();
  }));
  // The type the desktop window says it has can change while it stays in
  // front: that too is a change of what is in front.
  bring_forward(desktop);
  ASSERT_TRUE(eventually([&] {
    shell.drain();
    return app.layers().desktop_focused();
  }));
  set_type(desktop, "_NET_WM_WINDOW_TYPE_NORMAL");
  EXPECT_TRUE(eventually([&] {
    shell.drain();
    return !app.layers().desktop_focused();
  }));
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
