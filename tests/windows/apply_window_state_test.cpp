/*
 * Exercises how applying a window state turns a label's desktop, layer and focus request into
 * native window calls and a layer registry entry. Each LayerFixture test opens windows by label
 * and calls apply with a WindowDesktop variant and an optional layer and focus. It then reads back
 * native visibility and flags, the registry entry and the shared UiState. Peeked, revealed and
 * pending-desktop sets are written through core->with_ui before apply, because apply reads them.
 * Layer hints are also checked on their own, as a pure function of layer and desktop focus.
 */
#include "layer_fixture.h"

namespace quova {
namespace {

using testing::LayerFixture;

enum class Where { Everywhere, ActiveDesktop, OtherDesktop, Nowhere };

struct ApplyCase {
  const char* what;
  Where where;
  // visible is the expected native visibility after apply, and shown is the registry's flag for
  // whether the window is meant to show at all; OtherDesktop is the case where they differ.
  bool visible;
  bool shown;
};

struct ApplyWindowState : LayerFixture {
  // Maps the table's Where to a WindowDesktop: ActiveDesktop is desk(0), the current desktop, and
  // OtherDesktop is desk(1).
  WindowDesktop where(Where w) {
    switch (w) {
      case Where::Everywhere:
        return Everywhere{};
      case Where::ActiveDesktop:
        return desk(0);
      case Where::OtherDesktop:
        return desk(1);
      case Where::Nowhere:
        break;
    }
    return Nowhere{};
  }
  // The token the registry entry should carry: 0 for Everywhere, desk(1)'s for OtherDesktop, and
  // desk(0)'s for ActiveDesktop and for Nowhere, so a Nowhere entry still holds a desktop while
  // its shown flag is false.
  std::uint64_t expected_token(Where w) {
    switch (w) {
      case Where::Everywhere:
        return 0;
      case Where::OtherDesktop:
        return desk(1).token;
      default:
        return desk(0).token;  // the current desktop's, from the first application
    }
  }
};

TEST_F(ApplyWindowState, ShowsOrHidesByWhereTheWindowBelongs) {
  const ApplyCase cases[] = {
      {"every desktop", Where::Everywhere, true, true},
      {"the active desktop", Where::ActiveDesktop, true, true},
      {"another desktop", Where::OtherDesktop, false, true},
      {"no desktop", Where::Nowhere, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A fresh label and window for each row, so no entry or visibility carries over from an
    // earlier row.
    std::string label = "note-" + std::to_string(n++);
    std::uint64_t handle = open(label);
    windows.set_visible(handle, !c.visible);  // the opposite first, so the call is seen
    apply(label, where(c.where));
    EXPECT_EQ(visible(handle), c.visible) << c.what;
    EXPECT_TRUE(state(handle).tool) << c.what;
    auto entry = app.layers().entry(handle);
    ASSERT_TRUE(entry) << c.what;
    EXPECT_EQ(*entry, (LayerEntry{label, expected_token(c.where), Layer::Normal, c.shown})) << c.what;
  }
}

TEST_F(ApplyWindowState, MovesAWindowBetweenDesktops) {
  std::uint64_t handle = open("note-a");
  apply("note-a", desk(1));
  EXPECT_FALSE(visible(handle));
  apply("note-a", desk(0));
  EXPECT_TRUE(visible(handle));
  EXPECT_EQ(app.layers().entry(handle)->token, desk(0).token);
  // Everywhere sets the token to 0, so the check after the next apply shows that desk(1)'s token
  // replaces it.
  apply("note-a", Everywhere{});
  apply("note-a", desk(1));
  EXPECT_FALSE(visible(handle));
  EXPECT_EQ(app.layers().entry(handle)->token, desk(1).token);
  apply("note-a", Nowhere{});
  EXPECT_FALSE(app.layers().entry(handle)->shown);
}

struct LayerCase {
  Layer layer;
  bool desktop_focused;
  LayerHints hints;
};

// Each row is a layer, the desktop focus and the expected hints as above, below and restack. Only
// Wallpaper depends on focus: unfocused gives below with Lower, and focused gives no below with
// Raise.
TEST(LayerHintsOf, EachLayer) {
  const LayerCase cases[] = {
      {Layer::Wallpaper, false, {false, true, Restack::Lower}},
      {Layer::Wallpaper, true, {false, false, Restack::Raise}},
      {Layer::Normal, false, {false, false, Restack::None}},
      {Layer::Normal, true, {false, false, Restack::None}},
      {Layer::Top, false, {true, false, Restack::None}},
      {Layer::Top, true, {true, false, Restack::None}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(layer_hints(c.layer, c.desktop_focused), c.hints) << int(c.layer) << " " << c.desktop_focused;
}

TEST_F(ApplyWindowState, HoldsTheWindowInItsLayer) {
  std::uint64_t handle = open("note-a");
  apply("note-a", Everywhere{}, Layer::Wallpaper);
  EXPECT_TRUE(state(handle).below);
  EXPECT_FALSE(state(handle).above);
  EXPECT_TRUE(app.layers().is_wallpaper_window(handle));
  EXPECT_EQ(app.layers().entry(handle)->layer, Layer::Wallpaper);

  apply("note-a", Everywhere{}, Layer::Top);
  EXPECT_TRUE(state(handle).above);
  EXPECT_FALSE(state(handle).below);
  EXPECT_FALSE(app.layers().is_wallpaper_window(handle));

  apply("note-a", Everywhere{}, Layer::Normal);
  EXPECT_FALSE(state(handle).above);
  EXPECT_FALSE(state(handle).below);
  EXPECT_EQ(app.layers().entry(handle)->layer, Layer::Normal);
}

TEST_F(ApplyWindowState, AWallpaperWindowRisesWhileTheDesktopIsInFront) {
  std::uint64_t handle = open("note-a");
  // Focus is set before the first apply, so it takes the Raise path, and the second apply, after
  // focus is cleared, takes the Lower path; the counters show that each restack ran once.
  app.layers().set_desktop_focused(true);
  apply("note-a", Everywhere{}, Layer::Wallpaper);
  EXPECT_FALSE(state(handle).below);
  EXPECT_EQ(state(handle).raises, 1);
  EXPECT_EQ(state(handle).lowers, 0);

  app.layers().set_desktop_focused(false);
  apply("note-a", Everywhere{}, Layer::Wallpaper);
  EXPECT_TRUE(state(handle).below);
  EXPECT_EQ(state(handle).lowers, 1);
}

TEST_F(ApplyWindowState, KeepsPeekedAndRevealedWindowsInFront) {
  std::uint64_t peeked = open("note-p"), revealed = open("note-r"), plain = open("note-x");
  core->with_ui([](UiState& ui) {
    ui.peeked = {"note-p"};
    ui.revealed = {"note-r"};
  });
  for (auto label : {"note-p", "note-r", "note-x"}) apply(label, Everywhere{}, Layer::Wallpaper);
  for (auto handle : {peeked, revealed}) {
    EXPECT_TRUE(state(handle).above) << handle;
    EXPECT_FALSE(state(handle).below) << handle;
    // floated after its layer was set, so the float wins
    auto log = windows.log_for(handle);
    // Takes the third- and second-to-last entries of this window's log, leaving out the final one,
    // so the check is on the order of the below and above calls.
    auto last_two = std::vector<std::string>(log.end() - 3, log.end() - 1);
    EXPECT_EQ(last_two, (std::vector<std::string>{"below " + std::to_string(handle) + " off",
                                                  "above " + std::to_string(handle) + " on"}));
  }
  EXPECT_TRUE(state(plain).below);
  EXPECT_FALSE(state(plain).above);
}

TEST_F(ApplyWindowState, RecordsThePendingDesktopOfAWindowWithoutHandle) {
  // With handles withheld no window has a native handle, so apply can only change UiState.
  shell.withhold_handles(true);
  for (auto label : {"note-other", "note-active", "note-all", "note-none"}) open(label);
  // A stale pending entry that the Everywhere apply is expected to drop.
  core->with_ui([](UiState& ui) { ui.pending_desktop["note-all"] = 42; });

  apply("note-other", desk(1));
  apply("note-active", desk(0));
  apply("note-all", Everywhere{});
  apply("note-none", Nowhere{});

  auto pending = core->with_ui([](UiState& ui) { return ui.pending_desktop; });
  // Only the other-desktop window stays pending, under desk(1)'s token; the active, everywhere and
  // nowhere requests leave no entry.
  EXPECT_EQ(pending, (std::map<std::string, std::uint64_t>{{"note-other", desk(1).token}}));
  EXPECT_TRUE(windows.log().empty()) << "no window calls without a handle";
  EXPECT_EQ(app.layers().with_registry([](auto& r) { return r.size(); }), 0u);
}

TEST_F(ApplyWindowState, ClearsThePendingDesktopOnceApplied) {
  open("note-a");
  // The pending desktop is preset to the same desktop that is then applied; because a handle
  // exists, apply clears it.
  core->with_ui([&](UiState& ui) { ui.pending_desktop["note-a"] = desk(1).token; });
  apply("note-a", desk(1));
  EXPECT_TRUE(core->with_ui([](UiState& ui) { return ui.pending_desktop.empty(); }));
}

struct FocusCase {
  const char* what;
  Where where;
  bool focus;
  bool focused;
};

// Focus follows only when it is asked for and the window ends up visible on the current desktop;
// another desktop and Nowhere refuse it even when asked.
TEST_F(ApplyWindowState, GivesTheFocusOnlyWhenTheWindowShowsHere) {
  const FocusCase cases[] = {
      {"every desktop", Where::Everywhere, true, true},
      {"the active desktop", Where::ActiveDesktop, true, true},
      {"another desktop", Where::OtherDesktop, true, false},
      {"no desktop", Where::Nowhere, true, false},
      {"not asked for", Where::Everywhere, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string label = "note-" + std::to_string(n++);
    open(label);
    apply(label, where(c.where), Layer::Normal, c.focus);
    EXPECT_EQ(shell.is_focused(label), c.focused) << c.what;
  }
}

TEST_F(ApplyWindowState, ReadsTheCurrentDesktopWhenNoneIsKnownYet) {
  switch_to(1);
  // A cached token of 0 means no desktop is known yet, so apply must read desk(1) from the
  // registry; the window then shows and the cache fills.
  ASSERT_EQ(app.layers().cached_token(), 0u);
  std::uint64_t handle = open("note-a");
  apply("note-a", desk(1));
  EXPECT_TRUE(visible(handle));
  EXPECT_EQ(app.layers().cached_token(), desk(1).token);
}

TEST_F(ApplyWindowState, ShowAndHideTrackWhetherTheWindowIsMeantToShow) {
  std::uint64_t handle = open("note-a");
  show_layer_window(app, "note-a");  // never applied: an entry for the current desktop
  EXPECT_TRUE(visible(handle));
  EXPECT_EQ(*app.layers().entry(handle), (LayerEntry{"note-a", desk(0).token, Layer::Normal, true}));

  hide_layer_window(app, "note-a");
  EXPECT_FALSE(visible(handle));
  EXPECT_FALSE(app.layers().entry(handle)->shown);

  std::uint64_t other = open("note-b");
  windows.set_visible(other, true);
  hide_layer_window(app, "note-b");  // not managed: hidden, but not registered
  EXPECT_FALSE(visible(other));
  EXPECT_FALSE(app.layers().entry(other));
}

TEST_F(ApplyWindowState, IgnoresLabelsWithoutAWindow) {
  show_layer_window(app, "note-gone");
  hide_layer_window(app, "note-gone");
  float_window(app, "note-gone");
  // Every entry point returns without a window call or a registry entry, even when Top and focus
  // are requested.
  apply("note-gone", Everywhere{}, Layer::Top, true);
  EXPECT_TRUE(windows.log().empty());
  EXPECT_EQ(app.layers().with_registry([](auto& r) { return r.size(); }), 0u);
}

TEST_F(ApplyWindowState, FloatsOnTheMainThread) {
  std::uint64_t handle = open("note-a");
  apply("note-a", Everywhere{}, Layer::Wallpaper);
  // Only queues the float: until shell.drain runs the queue, the window keeps its wallpaper below
  // flag.
  float_window_task(app, "note-a");
  EXPECT_TRUE(state(handle).below);
  shell.drain();
  EXPECT_TRUE(state(handle).above);
  EXPECT_FALSE(state(handle).below);
}

}  // namespace
}  // namespace quova
