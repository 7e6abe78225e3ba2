/*
 * Tests the desktop watcher, which acts on the platform's change reports rather than on a clock of
 * its own. Each report rereads the current desktop, and only when its token differs from the
 * cached one does the watcher show and hide managed windows by desktop, then call the resync
 * callback. The same reports carry foreground changes: wallpaper windows shown here are raised
 * while the desktop is in front and lowered after. Tests switch desktops with switch_to() and
 * deliver reports with report().
 */
#include "layer_fixture.h"

namespace quova {
namespace {

using namespace std::chrono_literals;
using testing::LayerFixture;

struct DesktopWatcher : LayerFixture {
  int resyncs = 0;
  void start() {
    // Checks that the callback receives the App the watcher was started on, and counts the runs.
    start_desktop_watcher(app, [this](App& a) {
      EXPECT_EQ(&a, &app);
      ++resyncs;
    });
  }
};

TEST_F(DesktopWatcher, AReportedSwitchRunsOneResyncAtOnce) {
  start();
  EXPECT_EQ(app.layers().cached_token(), desk(0).token);
  // Start already cached desk(0), so a report without a switch finds an equal token and runs
  // nothing.
  report();
  EXPECT_EQ(resyncs, 0) << "no switch, no resync";

  switch_to(1);
  report();
  EXPECT_EQ(resyncs, 1);
  EXPECT_EQ(app.layers().cached_token(), desk(1).token);

  report();
  report();
  EXPECT_EQ(resyncs, 1) << "one switch, one resync";

  switch_to(0);
  report();
  EXPECT_EQ(resyncs, 2);
}

TEST_F(DesktopWatcher, LooksOnlyWhenThePlatformReportsAChange) {
  start();
  EXPECT_EQ(shell.pending_timers(), 0u) << "no clock of its own: an idle program sleeps";
  const int reads = registry.reads();
  // Advancing the clock shows that nothing polls: registry reads stay flat, and a switch goes
  // unseen until report().
  shell.advance(60s);
  EXPECT_EQ(registry.reads(), reads) << "nothing read while nothing is reported";

  switch_to(1);
  shell.advance(60s);
  EXPECT_EQ(resyncs, 0);
  report();
  EXPECT_EQ(resyncs, 1);
  EXPECT_EQ(shell.pending_timers(), 0u);
}

TEST_F(DesktopWatcher, SeesASwitchMadeBeforeItsReportsBegan) {
  // Between reading the desktop at the start and the platform's first report.
  struct LateScreen : FakeScreen {
    FakeRegistry* registry = nullptr;
    void on_change(std::function<void()> changed) override {
      // The switch lands while the watcher subscribes, after it has read desktop 0; the drain must
      // still deliver one resync for desk(1).
      registry->set_desktops({"One", "Two"}, 1);
      FakeScreen::on_change(std::move(changed));
    }
  } late;
  late.registry = &registry;
  App late_app{shell, Platform{registry, late, windows}};
  late_app.set_core(core);
  int late_resyncs = 0;
  start_desktop_watcher(late_app, [&](App&) { ++late_resyncs; });
  shell.drain();
  EXPECT_EQ(late_resyncs, 1);
  EXPECT_EQ(late_app.layers().cached_token(), desk(1).token);
}

TEST_F(DesktopWatcher, TreatsLosingTheDesktopListAsASwitch) {
  start();
  registry.set_desktops({}, 0);  // the list cannot be read: the fallback desktop, token 1
  report();
  EXPECT_EQ(resyncs, 1);
  // The fallback token differs from desk(0)'s, so it counts as a switch, and restoring the list
  // counts as a second one.
  EXPECT_EQ(app.layers().cached_token(), 1u);
  registry.set_desktops({"One", "Two"}, 0);
  report();
  EXPECT_EQ(resyncs, 2);
}

TEST_F(DesktopWatcher, NoReportsReachAProgramThatHasEnded) {
  auto ended = std::make_unique<App>(shell, Platform{registry, screen, windows});
  ended->set_core(core);
  int calls = 0;
  start_desktop_watcher(*ended, [&](App&) { ++calls; });
  ended.reset();
  switch_to(1);
  report();  // would reach the App destroyed
  EXPECT_EQ(calls, 0);
}

TEST_F(DesktopWatcher, ShowsAndHidesWindowsByTheirDesktopOnASwitch) {
  std::uint64_t one = open("note-one"), two = open("note-two"), all = open("note-all"),
                off = open("note-off");
  apply("note-one", desk(0));
  apply("note-two", desk(1));
  apply("note-all", Everywhere{});
  apply("note-off", Nowhere{});
  start();
  ASSERT_TRUE(visible(one));
  ASSERT_FALSE(visible(two));

  // Clearing the log lets the note-off check see only the calls made by the switch.
  windows.take_log();
  switch_to(1);
  report();
  EXPECT_FALSE(visible(one));
  EXPECT_TRUE(visible(two));
  EXPECT_TRUE(visible(all));
  EXPECT_FALSE(visible(off));
  EXPECT_TRUE(windows.log_for(off).empty()) << "a window not meant to show is left alone";

  switch_to(0);
  report();
  EXPECT_TRUE(visible(one));
  EXPECT_FALSE(visible(two));
  EXPECT_TRUE(visible(all));
}

TEST_F(DesktopWatcher, TheResyncRunsAfterTheWindowsWereShownAndHidden) {
  std::uint64_t two = open("note-two");
  apply("note-two", desk(1));
  bool seen_visible = false;
  // A second watcher whose callback samples visibility, to prove that the windows are already
  // shown when the resync runs.
  start_desktop_watcher(app, [&](App&) { seen_visible = visible(two); });
  switch_to(1);
  report();
  EXPECT_TRUE(seen_visible);
}

struct Wallpapers : DesktopWatcher {
  std::uint64_t here, elsewhere, hidden, normal;
  // Foreground handles not opened through the fixture, one reported with the flag true and one
  // with it false.
  const std::uint64_t desktop_window = 0xDE5C, other_program = 0x0B0E;

  // Of these windows only note-here is a wallpaper window shown on the current desktop, so only it
  // should move when focus changes.
  Wallpapers() {
    here = open("note-here");
    elsewhere = open("note-elsewhere");
    hidden = open("note-hidden");
    normal = open("note-normal");
    apply("note-here", desk(0), Layer::Wallpaper);
    apply("note-elsewhere", desk(1), Layer::Wallpaper);
    apply("note-hidden", Nowhere{}, Layer::Wallpaper);
    apply("note-normal", desk(0), Layer::Normal);
    start();
    windows.take_log();
  }
  // Sets the foreground that the next report will carry, then reports it.
  void front(std::optional<Foreground> fg) {
    screen.set_foreground(fg);
    report();
  }
};

TEST_F(Wallpapers, RiseWhileTheDesktopIsInFrontAndGoBackAfter) {
  front(Foreground{desktop_window, true});
  EXPECT_TRUE(app.layers().desktop_focused());
  const std::string h = std::to_string(here);
  // note-here alone is restacked; elsewhere, hidden and normal get no calls.
  EXPECT_EQ(windows.log(), (std::vector<std::string>{"below " + h + " off", "raise " + h}))
      << "only the wallpaper windows shown here";

  windows.take_log();
  front(Foreground{desktop_window, true});
  EXPECT_TRUE(windows.log().empty()) << "nothing changed, nothing done";

  front(Foreground{other_program, false});
  EXPECT_FALSE(app.layers().desktop_focused());
  EXPECT_EQ(windows.log(), (std::vector<std::string>{"below " + h + " on", "lower " + h}));
}

TEST_F(Wallpapers, OurOwnWindowInFrontChangesNothing) {
  front(Foreground{desktop_window, true});
  windows.take_log();
  front(Foreground{here, false});  // the user clicked a wallpaper note
  EXPECT_TRUE(windows.log().empty());
  EXPECT_TRUE(app.layers().desktop_focused());

  front(std::nullopt);  // no window in front: not the desktop
  EXPECT_FALSE(app.layers().desktop_focused());
  EXPECT_TRUE(state(here).below);
}

TEST_F(Wallpapers, AFloatedWallpaperWindowKeepsItsFloat) {
  core->with_ui([](UiState& ui) { ui.revealed.insert("note-here"); });
  float_window(app, "note-here");
  front(Foreground{desktop_window, true});
  front(Foreground{other_program, false});
  // Being revealed and floated, the window keeps its above flag through both the raise and the
  // lower.
  EXPECT_TRUE(state(here).above);
  EXPECT_FALSE(state(here).below);
}

TEST_F(Wallpapers, AWindowThatLeftTheWallpaperIsNotMoved) {
  // Between the watcher's look and the main thread's turn, the note changed layer.
  std::vector<std::uint64_t> collected = {here};
  apply("note-here", desk(0), Layer::Top);
  windows.take_log();
  // The collected list still names note-here, which is now Top; the raise skips it, yet desktop
  // focus is still recorded as true.
  raise_wallpaper_windows(app, collected, true);
  EXPECT_TRUE(windows.log().empty());
  EXPECT_TRUE(app.layers().desktop_focused());
}

}  // namespace
}  // namespace quova
