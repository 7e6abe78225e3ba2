// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <map>

#include "core/app.h"
#include "desktops/desktops.h"
#include "windows/desktop_watcher.h"
#include "windows/layers.h"
#include "platform/linux/linux_platform.h"
#include "shell/fake_shell.h"
#include "x11_environment.h"

namespace quova {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::has;
using testing::mapped;
using testing::pump_gtk;
using testing::shared_session;
using testing::TestWindow;
using testing::xprop;

// Timers on the fake clock, native handles of real X windows.
class XidShell : public FakeShell {
 public:
  // Returns the real X window id recorded for the label, or nullopt for a label with no entry.
  std::optional<std::uint64_t> native_handle(std::string_view label) override {
    auto it = xids.find(std::string(label));
    if (it == xids.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::uint64_t> xids;
};

// Drives the watcher against a live X session through the Linux platform, with the shell's main
// queue drained by hand.
struct DesktopFollow : ::testing::Test {
  XidShell shell;
  LinuxPlatform platform;
  App app{shell, platform.platform()};
  // The desktop list is read once at construction, so the tokens compared later are the ones from
  // the start.
  std::vector<DesktopEntry> desktops = read_desktop_list(app.platform().registry);
  int resyncs = 0;

  DesktopFollow() { app.set_core(std::make_shared<Core>(Connection{})); }
  // Returns the X session to its first desktop, so the next test starts from there.
  ~DesktopFollow() override { testing::switch_desktop(0); }

  // The watcher hears of it from the X server alone: the fake clock never moves.
  void switch_to(std::size_t index) {
    const int before = resyncs;
    testing::switch_desktop(int(index));
    // Polls, draining the main queue each time, until the resync callback has run once more; only
    // the X server's report can trigger it.
    ASSERT_TRUE(eventually([&] {
      shell.drain();
      return resyncs > before;
    }));
    // The registry's cached token must now match the desktop just switched to.
    EXPECT_EQ(app.layers().cached_token(), desktops[index].token);
  }
};

TEST_F(DesktopFollow, AWindowOfTheFirstDesktopLeavesAndComesBackWithIt) {
  ASSERT_EQ(desktops.size(), 2u);
  TestWindow window;
  shell.xids["note-a"] = window.xid;
  apply_window_state(app, WindowStateRequest{"note-a", desktops[0], Layer::Wallpaper, false});
  ASSERT_TRUE(eventually([&] { return mapped(window.xid); }, pump_gtk));
  // On every desktop for the window manager: only the watcher hides it.
  ASSERT_TRUE(eventually([&] { return has(xprop(window.xid, "_NET_WM_DESKTOP"), "4294967295"); }, pump_gtk));
  // The callback only counts resyncs, so each switch can be checked to trigger exactly one.
  start_desktop_watcher(app, [&](App&) { ++resyncs; });

  switch_to(1);
  EXPECT_EQ(resyncs, 1);
  EXPECT_TRUE(eventually([&] { return !mapped(window.xid); }, pump_gtk)) << "hidden on the second desktop";

  switch_to(0);
  EXPECT_EQ(resyncs, 2);
  EXPECT_TRUE(eventually([&] { return mapped(window.xid); }, pump_gtk)) << "back with its desktop";
  std::string state;
  EXPECT_TRUE(eventually(
      [&] {
        state = xprop(window.xid, "_NET_WM_STATE");
        // On its return, the window's below and skip-taskbar state must be applied again, not only
        // its mapping.
        return has(state, "_NET_WM_STATE_BELOW") && has(state, "_NET_WM_STATE_SKIP_TASKBAR");
      },
      pump_gtk))
      << state;
}

TEST_F(DesktopFollow, EveryLayerSkipsTheTaskbar) {
  struct Case {
    Layer layer;
    bool above, below;
  };
  for (const Case& c : {Case{Layer::Wallpaper, false, true}, Case{Layer::Normal, false, false},
                        Case{Layer::Top, true, false}}) {
    TestWindow window;
    // Each case uses a new X window under the same label.
    shell.xids["note-a"] = window.xid;
    apply_window_state(app, WindowStateRequest{"note-a", Everywhere{}, c.layer, false});
    std::string state;
    EXPECT_TRUE(eventually(
        [&] {
          state = xprop(window.xid, "_NET_WM_STATE");
          return has(state, "_SKIP_TASKBAR") && has(state, "_ABOVE") == c.above &&
                 has(state, "_BELOW") == c.below;
        },
        pump_gtk))
        << int(c.layer) << ": " << state;
    // Forgetting the label keeps the previous case's entry from applying to the next window.
    forget_window(app, "note-a");
  }
}

}  // namespace
}  // namespace quova
