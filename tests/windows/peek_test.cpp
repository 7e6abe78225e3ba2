/*
 * Tests toggle_peek, which floats in front the visible windows of this desktop that the layer
 * registry holds under their own labels, and focuses the first of them. The next toggle puts them
 * back in their layers. The Peek fixture's press toggles and then drains the main thread, and
 * peeked() lists the windows the peek floated. Also checked: the peek and haptic commands, and the
 * focus check that ends a peek together with every reveal.
 */
#include "windows/peek.h"

#include <gtest/gtest.h>

#include "windows/drag_fixture.h"

namespace quova::testing {
namespace {

struct Peek : WindowFixture {
  void press() {
    toggle_peek(app);
    shell.drain();
  }
};

// Of the eight windows, only a, b and c are taken. d is on desktop Two and e is not visible.
// note-unmanaged never went through the layers, note-reused has a registry entry under another
// label, and the dashboard is not managed. The second press sends a and c back to the wallpaper,
// while b, a top-layer note, stays above.
TEST_F(Peek, FloatsTheVisibleManagedWindowsOfThisDesktopOnly) {
  Note here_wallpaper = make_note();
  Note here_top = make_note();
  here_top.layer = Layer::Top;
  save_note(core(), here_top);
  Note everywhere = make_note();
  everywhere.placement = Placement::All;
  save_note(core(), everywhere);
  Note elsewhere = make_note();
  elsewhere.desktop = desk(1).key;
  save_note(core(), elsewhere);
  Note not_on_screen = make_note();
  std::string a = open(here_wallpaper), b = open(here_top), c = open(everywhere), d = open(elsewhere),
              e = open(not_on_screen);
  windows.set_visible(handle(e), false);
  // A window the layers never took on, and one whose id another window had before.
  WindowOptions loose;
  loose.label = "note-unmanaged";
  shell.create_window(loose);
  windows.set_visible(handle("note-unmanaged"), true);
  WindowOptions reused;
  reused.label = "note-reused";
  shell.create_window(reused);
  windows.set_visible(handle("note-reused"), true);
  app.layers().with_registry([&](auto& registry) {
    registry[handle("note-reused")] = LayerEntry{"note-gone", 0, Layer::Normal, true};
  });
  WindowOptions dashboard;
  dashboard.label = "dashboard";
  shell.create_window(dashboard);
  windows.set_visible(handle("dashboard"), true);

  press();
  EXPECT_EQ(peeked(), (std::vector<std::string>{a, b, c}));
  for (const auto& label : {a, b, c}) EXPECT_TRUE(in_front(label)) << label;
  for (const auto& label :
       {d, e, std::string("note-unmanaged"), std::string("note-reused"), std::string("dashboard")})
    EXPECT_FALSE(native(label).above) << label;
  EXPECT_TRUE(shell.is_focused(a));

  press();
  EXPECT_TRUE(peeked().empty());
  EXPECT_TRUE(on_wallpaper(a));
  EXPECT_TRUE(native(b).above);  // a top window stays on top
  EXPECT_TRUE(on_wallpaper(c));
}

// Each row's toggles are all queued before one drain, yet each press counts: an odd number leaves
// the peek on. A row that ends with the peek on presses once more, so the next row starts with it
// off.
TEST_F(Peek, QuickPressesAlternateEvenBeforeTheFirstHasRun) {
  std::string label = open(make_note());
  struct Case {
    int presses;
    bool on;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.presses; ++i) toggle_peek(app);
    shell.drain();
    EXPECT_EQ(!peeked().empty(), c.on) << c.presses << " presses";
    EXPECT_EQ(in_front(label), c.on) << c.presses << " presses";
    if (c.on) press();  // back to no peek for the next row
  }
}

// A peek that finds no window to float does not stay on, so the next press starts a peek instead
// of ending one.
TEST_F(Peek, APeekWithNothingToShowLeavesNoPeekOn) {
  Note elsewhere = make_note();
  elsewhere.desktop = desk(1).key;
  save_note(core(), elsewhere);
  open(elsewhere);
  press();
  EXPECT_TRUE(peeked().empty());

  // The next press tries again.
  std::string here = open(make_note());
  press();
  EXPECT_EQ(peeked(), std::vector<std::string>{here});
}

// The rows show that peek toggles the peek while haptic leaves it as it was; both answer null.
TEST_F(Peek, TheCommandsAnswerNull) {
  std::string label = open(make_note());
  struct Case {
    const char* command;
    bool peek_on_after;
  } cases[] = {{"peek", true}, {"haptic", true}, {"peek", false}, {"haptic", false}};
  for (const auto& c : cases) {
    auto reply = shell.invoke(label, c.command, nullptr);
    ASSERT_TRUE(reply) << c.command;
    EXPECT_TRUE(reply->ok) << c.command;
    EXPECT_EQ(reply->body, "null") << c.command;
    EXPECT_EQ(!peeked().empty(), c.peek_on_after) << c.command;
  }
}

// When peek_focus_check finds neither window focused, it ends the peek and b's reveal together,
// and both windows go back to the wallpaper.
TEST_F(Peek, EndingAPeekAndTheRevealsPutsEveryWindowBack) {
  std::string a = open(make_note()), b = open(make_note());
  press();
  float_briefly(app, b);
  shell.set_focused(a, false);
  shell.set_focused(b, false);
  peek_focus_check(app);
  shell.drain();
  EXPECT_TRUE(peeked().empty());
  EXPECT_FALSE(revealed(b));
  EXPECT_TRUE(on_wallpaper(a));
  EXPECT_TRUE(on_wallpaper(b));
}

}  // namespace
}  // namespace quova::testing
