/*
 * Tests the desktop commands against a fake registry, screen and window system wired into an App.
 * list_desktops_json reports each desktop with its key, label and active flag, and falls back to
 * one primary desktop when the registry lists none. ensure_on_current_desktop asks the window
 * system to follow only when a current desktop, the window and its native handle are all known and
 * the window is elsewhere. desktop_follow_task leaves that work to the shell's queue until it is
 * drained.
 */
#include <gtest/gtest.h>

#include "desktops/desktop_commands.h"
#include "platform/fake_registry.h"
#include "platform/fake_screen.h"
#include "platform/fake_window_system.h"
#include "shell/fake_shell.h"

namespace quova {
namespace {

struct DesktopCommands : ::testing::Test {
  FakeShell shell;
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  App app{shell, Platform{registry, screen, windows}};

  void create(const std::string& label) {
    WindowOptions options;
    options.label = label;
    shell.create_window(options);
  }
  std::uint64_t open(const std::string& label) {
    create(label);
    return *shell.native_handle(label);
  }
};

TEST_F(DesktopCommands, ListsEveryDesktopWithItsKeyLabelAndState) {
  // The unnamed second desktop gets the label "Desktop 2", indexes count from 1, and the current
  // index 1 marks the second desktop active.
  registry.set_desktops({"Work", ""}, 1);
  EXPECT_EQ(to_compact(list_desktops_json(app)),
            R"([{"key":{"display":"windows","uuid":"00000000-0A51-4D7E-9B3C-6E21D4850FA7","index":1,)"
            R"("kind":"desktop","label":"Work"},"label":"Work","active":false},)"
            R"({"key":{"display":"windows","uuid":"00000001-0A51-4D7E-9B3C-6E21D4850FA7","index":2,)"
            R"("kind":"desktop","label":"Desktop 2"},"label":"Desktop 2","active":true}])");
}

TEST_F(DesktopCommands, ListsThePrimaryDesktopWithoutAList) {
  EXPECT_EQ(to_compact(list_desktops_json(app)),
            R"([{"key":{"display":"windows","uuid":"__primary__","index":1,"kind":"desktop",)"
            R"("label":"Desktop 1"},"label":"Desktop 1","active":true}])");
}

TEST_F(DesktopCommands, BringsAWindowFromAnotherDesktop) {
  registry.set_desktops({"Work", "Play"}, 0);
  std::uint64_t away = open("dashboard");
  windows.set_on_current_desktop(away, false);
  ensure_on_current_desktop(app, "dashboard");
  // A single follow is logged for the window's handle. The call after it logs nothing, because the
  // window is now on the current desktop.
  EXPECT_EQ(windows.log(), (std::vector<std::string>{"follow " + std::to_string(away)}));

  windows.take_log();
  ensure_on_current_desktop(app, "dashboard");  // already here now
  EXPECT_TRUE(windows.log().empty());
}

TEST_F(DesktopCommands, LeavesTheWindowWhenNothingIsKnown) {
  std::uint64_t away = open("dashboard");
  windows.set_on_current_desktop(away, false);

  // With no desktops set in the registry, there is no current desktop to compare against.
  ensure_on_current_desktop(app, "dashboard");  // no current desktop known
  ensure_on_current_desktop(app, "no-such-window");
  registry.set_desktops({"Work", "Play"}, 0);
  // New windows get no native handle while this is on, so "board-1" can exist without one.
  shell.withhold_handles(true);
  create("board-1");
  ensure_on_current_desktop(app, "board-1");  // no native handle yet
  EXPECT_TRUE(windows.log().empty());
}

TEST_F(DesktopCommands, FollowTaskRunsOnTheMainThread) {
  registry.set_desktops({"Work", "Play"}, 1);
  std::uint64_t away = open("dashboard");
  windows.set_on_current_desktop(away, false);
  desktop_follow_task(app, "dashboard");
  // Nothing happens until the queued task is drained, and then the window follows exactly once.
  EXPECT_TRUE(windows.log().empty());
  shell.drain();
  EXPECT_EQ(windows.window(away)->follows, 1);
}

}  // namespace
}  // namespace quova
