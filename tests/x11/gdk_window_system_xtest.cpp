// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/linux/gdk_window_system.h"
#include "platform/linux/x11_screen_info.h"
#include "x11_environment.h"

namespace quova {
namespace {

using testing::eventually;
using testing::has;
using testing::mapped;
using testing::pump_gtk;
using testing::shared_session;
using testing::TestWindow;
using testing::xprop;

// Expected above and below flags for one layer; the name is used only in failure messages.
struct StateCase {
  const char* layer;
  bool above;
  bool below;
};

TEST(GdkWindowSystem, SetsTheLayerAndToolStateForTheWindowManager) {
  const StateCase cases[] = {{"wallpaper", false, true}, {"normal", false, false}, {"top", true, false}};
  for (const auto& c : cases) {
    GdkWindowSystem windows;
    TestWindow window;
    // The tool, above and below states are all set before the window is first shown.
    windows.set_tool_window(window.xid);
    windows.set_keep_above(window.xid, c.above);
    windows.set_keep_below(window.xid, c.below);
    windows.show_no_activate(window.xid);

    std::string state;
    auto settled = [&] {
      state = xprop(window.xid, "_NET_WM_STATE");
      // A tool window must skip the pager as well as the taskbar, and show only the flag its layer
      // asks for.
      return has(state, "_NET_WM_STATE_SKIP_TASKBAR") && has(state, "_NET_WM_STATE_SKIP_PAGER") &&
             has(state, "_NET_WM_STATE_ABOVE") == c.above && has(state, "_NET_WM_STATE_BELOW") == c.below;
    };
    EXPECT_TRUE(eventually(settled, pump_gtk)) << c.layer << ": " << state;
    // A tool window is announced to the window manager with the utility window type.
    EXPECT_TRUE(has(xprop(window.xid, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY")) << c.layer;
    EXPECT_TRUE(eventually([&] { return has(xprop(window.xid, "_NET_WM_DESKTOP"), "4294967295"); }, pump_gtk))
        << c.layer << ": on every desktop for the window manager";
    // `is_visible` reports the window as shown once `show_no_activate` has run.
    EXPECT_TRUE(windows.is_visible(window.xid)) << c.layer;
  }
}

TEST(GdkWindowSystem, ChangesLayerWhileShown) {
  GdkWindowSystem windows;
  TestWindow window;
  windows.set_tool_window(window.xid);
  windows.set_keep_below(window.xid, true);
  windows.show_no_activate(window.xid);
  ASSERT_TRUE(eventually([&] { return has(xprop(window.xid, "_NET_WM_STATE"), "_BELOW"); }, pump_gtk));

  // The below flag is cleared before above is set, and the check requires both to have taken
  // effect on the mapped window.
  windows.set_keep_below(window.xid, false);
  windows.set_keep_above(window.xid, true);
  std::string state;
  EXPECT_TRUE(eventually(
      [&] {
        state = xprop(window.xid, "_NET_WM_STATE");
        return has(state, "_ABOVE") && !has(state, "_BELOW");
      },
      pump_gtk))
      << state;
}

TEST(GdkWindowSystem, KeepsItsStateAndPlaceAcrossHideAndShow) {
  GdkWindowSystem windows;
  TestWindow window;
  windows.set_tool_window(window.xid);
  windows.set_keep_below(window.xid, true);
  windows.show_no_activate(window.xid);
  ASSERT_TRUE(eventually([&] { return mapped(window.xid); }, pump_gtk));
  int x0, y0;
  ASSERT_TRUE(eventually([&] { return has(xprop(window.xid, "_NET_WM_STATE"), "_BELOW"); }, pump_gtk));
  // The position is read only once the window manager has applied the state, so both readings are
  // taken after placement.
  gdk_window_get_root_origin(gtk_widget_get_window(window.widget), &x0, &y0);

  windows.hide(window.xid);
  EXPECT_TRUE(eventually([&] { return !mapped(window.xid); }, pump_gtk));
  EXPECT_FALSE(windows.is_visible(window.xid));
  // The window manager lets go of the window and forgets its state.
  ASSERT_TRUE(eventually([&] { return !has(xprop(window.xid, "_NET_WM_STATE"), "_BELOW"); }, pump_gtk));

  // Showing it again must restore the tool and below state that the window manager dropped on
  // hide.
  windows.show_no_activate(window.xid);
  EXPECT_TRUE(eventually([&] { return mapped(window.xid); }, pump_gtk));
  std::string state;
  EXPECT_TRUE(eventually(
      [&] {
        state = xprop(window.xid, "_NET_WM_STATE");
        return has(state, "_BELOW") && has(state, "_SKIP_TASKBAR");
      },
      pump_gtk))
      << state;
  // The window must again be on every desktop after being shown again.
  EXPECT_TRUE(eventually([&] { return has(xprop(window.xid, "_NET_WM_DESKTOP"), "4294967295"); }, pump_gtk));
  int x1, y1;
  gdk_window_get_root_origin(gtk_widget_get_window(window.widget), &x1, &y1);
  // The window comes back at the root position it had before the hide.
  EXPECT_EQ(std::pair(x1, y1), std::pair(x0, y0));
}

TEST(GdkWindowSystem, IgnoresWindowsItDoesNotKnow) {
  GdkWindowSystem windows;
  // An id that belongs to no window this `GdkWindowSystem` knows.
  const std::uint64_t stranger = 0x7FFFF0;
  // Every call on the unknown id must return without effect or failure.
  windows.show_no_activate(stranger);
  windows.set_keep_above(stranger, true);
  windows.set_tool_window(stranger);
  windows.raise(stranger);
  windows.move_to_current_desktop(stranger);
  windows.hide(stranger);
  EXPECT_FALSE(windows.is_visible(stranger));
  // An unknown window counts as not visible but as on the current desktop.
  EXPECT_TRUE(windows.is_on_current_desktop(stranger));
}

TEST(GdkWindowSystem, BringsAWindowToTheCurrentDesktop) {
  GdkWindowSystem windows;
  // Not a tool window, so the window manager puts it on the desktop current when it is mapped,
  // here the first.
  TestWindow window;  // an ordinary window, like the dashboard
  gtk_widget_show(window.widget);
  ASSERT_TRUE(eventually([&] { return has(xprop(window.xid, "_NET_WM_DESKTOP"), "= 0"); }, pump_gtk));
  EXPECT_TRUE(windows.is_on_current_desktop(window.xid));

  testing::switch_desktop(1);
  EXPECT_TRUE(eventually([&] { return !windows.is_on_current_desktop(window.xid); }, pump_gtk));
  // Moving it must update its desktop property to the desktop now current, checked as "= 1".
  windows.move_to_current_desktop(window.xid);
  EXPECT_TRUE(eventually([&] { return windows.is_on_current_desktop(window.xid); }, pump_gtk));
  EXPECT_TRUE(has(xprop(window.xid, "_NET_WM_DESKTOP"), "= 1"));
  // Switches back so later tests in the shared session start on the first desktop.
  testing::switch_desktop(0);
}

TEST(X11Foreground, TellsTheDesktopFromOtherWindows) {
  // A separate X connection to the shared session's display, used by `X11ScreenInfo` to read the
  // foreground window.
  auto connection = std::make_shared<XConnection>(shared_session().display().c_str());
  X11ScreenInfo screen{connection, 1.0};
  // This window carries the desktop type hint, which `foreground()` must report as the desktop.
  TestWindow desktop(GDK_WINDOW_TYPE_HINT_DESKTOP);
  TestWindow other;

  gtk_widget_show(other.widget);
  // `wmctrl -i -a` activates the window by its X id.
  shared_session().run({"wmctrl", "-i", "-a", std::to_string(other.xid)});
  EXPECT_TRUE(eventually(
      [&] {
        auto fg = screen.foreground();
        // An ordinary window in front is reported with its id and not as the desktop.
        return fg && fg->handle == other.xid && !fg->is_desktop;
      },
      pump_gtk));

  // The desktop window takes the focus when it is clicked.
  gtk_window_move(GTK_WINDOW(desktop.widget), 900, 500);
  gtk_widget_show(desktop.widget);
  ASSERT_TRUE(eventually([&] { return mapped(desktop.xid); }, pump_gtk));
  // Clicks 20 pixels into the desktop window so it takes the focus.
  shared_session().run(
      {"xdotool", "mousemove", "--window", std::to_string(desktop.xid), "20", "20", "click", "1"});
  EXPECT_TRUE(eventually(
      [&] {
        auto fg = screen.foreground();
        // Once clicked, the desktop window is the foreground and is flagged as the desktop.
        return fg && fg->handle == desktop.xid && fg->is_desktop;
      },
      pump_gtk));
}

}  // namespace
}  // namespace quova
