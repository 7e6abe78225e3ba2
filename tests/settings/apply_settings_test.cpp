/*
 * Tests apply_settings, which clears and re-registers the three global shortcuts, joins every
 * failure into one error text, sets launch at login when it differs and updates the tray
 * accelerators. It also tests run_shortcut_action, which runs each shortcut's action. Errors are
 * read through error_of, which gives "(no error)" when nothing is thrown.
 */
#include <gtest/gtest.h>

#include "settings/apply_settings.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/error_of.h"
#include "support/test_app.h"
#include "tray/tray_menu.h"

namespace quova {
namespace {

using support::error_of;

struct Apply : ::testing::Test {
  support::TestApp t;
  // One listed desktop, made current, so actions that place a note have a desktop to use.
  void SetUp() override { t.registry.set_desktops({"One"}, 0); }
  std::string apply(const Settings& settings) { return error_of([&] { apply_settings(t.app, settings); }); }
};

Settings with_shortcuts(std::string make, std::string peek, std::string dashboard) {
  Settings s;
  s.shortcutNew = std::move(make);
  s.shortcutPeek = std::move(peek);
  s.shortcutDashboard = std::move(dashboard);
  return s;
}

// Each case uses a fresh TestApp so no registration carries over. Failures are joined with "; "
// after "couldn't set ", in the order new, peek, dashboard. Chords are compared as parsed, so
// "ctrl+alt+n" clashes with "Control+Alt+N". A chord taken by another program is not counted as
// one of ours, so the dashboard's Alt+F1 is tried again and fails again.
TEST_F(Apply, RegistersTheShortcutsThatAreSetAndReportsEachThatFails) {
  struct Case {
    const char* what;
    Settings settings;
    std::vector<std::string> taken;
    std::vector<std::string> registered;  // sorted
    std::string error;
  };
  const std::vector<Case> cases = {
      {"the defaults", Settings{}, {}, {"Control+Alt+D", "Control+Alt+N", "Control+Alt+S"}, "(no error)"},
      {"an empty and a blank one are no shortcut and no error", with_shortcuts("", " \t", "Super+Space"), {},
       {"Super+Space"}, "(no error)"},
      {"one taken by another program", Settings{}, {"Control+Alt+N"}, {"Control+Alt+D", "Control+Alt+S"},
       "couldn't set Control+Alt+N: taken by another program"},
      {"ones that do not parse, the text untrimmed", with_shortcuts("Control+Alt+NN", "Ctrl+Shift+F5", " Alt+Q"), {},
       {"Ctrl+Shift+F5"},
       "couldn't set Control+Alt+NN: invalid shortcut: unknown key NN;  Alt+Q: invalid shortcut: unknown modifier  Alt"},
      {"one chord, however spelled, for two or three shortcuts: the first keeps it",
       with_shortcuts("Control+Alt+N", "ctrl+alt+n", "Control+Alt+N"), {}, {"Control+Alt+N"},
       "couldn't set ctrl+alt+n: already used by another shortcut; Control+Alt+N: already used by another shortcut"},
      {"a taken chord is no chord of ours: the next shortcut may have it", with_shortcuts("Alt+F1", "", "Alt+F1"),
       {"Alt+F1"}, {}, "couldn't set Alt+F1: taken by another program; Alt+F1: taken by another program"},
  };
  for (const auto& c : cases) {
    support::TestApp fresh;
    for (const auto& chord : c.taken) fresh.shell.fail_shortcut(chord);
    EXPECT_EQ(error_of([&] { apply_settings(fresh.app, c.settings); }), c.error) << c.what;
    auto registered = fresh.shell.shortcuts();
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, c.registered) << c.what;
  }
}

// Each apply first drops the shortcuts it registered before. The second apply leaves only
// Control+Alt+M, and repeating that chord is not reported as already used.
TEST_F(Apply, EachApplyStartsFromNoShortcut) {
  apply(Settings{});
  EXPECT_EQ(apply(with_shortcuts("Control+Alt+M", "", "")), "(no error)");
  EXPECT_EQ(t.shell.shortcuts(), std::vector<std::string>{"Control+Alt+M"});
  EXPECT_EQ(apply(with_shortcuts("Control+Alt+M", "", "")), "(no error)") << "the same chord again";
  EXPECT_EQ(t.shell.shortcuts(), std::vector<std::string>{"Control+Alt+M"});
}

// Launch at login follows the settings both ways: on, then off again with default Settings.
TEST_F(Apply, SetsLaunchAtLoginOnlyWhenItDiffers) {
  Settings on;
  on.launchAtLogin = true;
  EXPECT_EQ(apply(on), "(no error)");
  EXPECT_TRUE(t.shell.launch_at_login());
  EXPECT_EQ(apply(Settings{}), "(no error)");
  EXPECT_FALSE(t.shell.launch_at_login());
}

// When the entry cannot be read and the setting is off, nothing is reported. When it should be on,
// its failure follows the shortcut failures, and the two shortcuts that did register stay.
TEST_F(Apply, ALaunchAtLoginFailureComesAfterTheShortcutFailures) {
  t.shell.fail_launch_at_login("permission denied");
  EXPECT_EQ(apply(Settings{}), "(no error)") << "an entry that cannot be read is left alone when it should be off";
  Settings on;
  on.launchAtLogin = true;
  t.shell.fail_shortcut("Control+Alt+N");
  EXPECT_EQ(apply(on), "couldn't set Control+Alt+N: taken by another program; launch at login: permission denied");
  EXPECT_EQ(t.shell.shortcuts().size(), 2u);
}

// The menu is rebuilt from the stored settings, so they are stored before apply runs.
TEST_F(Apply, RebuildsTheTrayMenuWithTheStoredShortcuts) {
  build_tray_icon(t.app);
  const Settings changed = with_shortcuts("Super+N", "", "Control+Alt+D");
  store_settings(t.core(), changed);
  apply(changed);
  const TrayMenu menu = t.shell.tray(kTrayId)->menu;
  EXPECT_EQ(menu.at(0).accelerator, "Super+N");
  EXPECT_EQ(menu.at(2).accelerator, "");
}

// NewNote makes one live note with its window. Peek, run after that window is made visible,
// records something in ui.peeked. Dashboard opens the dashboard window on dashboard.html.
TEST_F(Apply, EachShortcutRunsItsAction) {
  run_shortcut_action(t.app, ShortcutAction::NewNote);
  t.shell.drain();
  const auto notes = query_notes(t.core(), NoteFilter::Live);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(t.shell.has_window("note-" + notes[0].id));

  t.windows.set_visible(*t.shell.native_handle("note-" + notes[0].id), true);
  run_shortcut_action(t.app, ShortcutAction::Peek);
  t.shell.drain();
  EXPECT_FALSE(t.core().with_ui([](UiState& ui) { return ui.peeked; }).empty());

  run_shortcut_action(t.app, ShortcutAction::Dashboard);
  t.shell.drain();
  ASSERT_TRUE(t.shell.window("dashboard"));
  EXPECT_EQ(t.shell.window("dashboard")->options.page, "dashboard.html");
}

// The window creation failure is swallowed: nothing escapes run_shortcut_action, and no dashboard
// window is left.
TEST_F(Apply, AShortcutsActionFailsSilently) {
  t.shell.fail_next_create("no window today");
  run_shortcut_action(t.app, ShortcutAction::Dashboard);
  t.shell.drain();
  EXPECT_FALSE(t.shell.has_window("dashboard"));
}

}  // namespace
}  // namespace quova
