/*
 * Tests how window events from the shell drive the store and the floating state. Moves of note
 * windows are debounced per window and saved 22 pixels down and right of the window, and moves
 * during a drag are dropped. Losing the focus schedules a 200 ms check that ends a peek or float
 * only when the focus has left every note window, and a destroyed window leaves the layer
 * registry. The fixture opens one note at (300, 200), whose window sits 22 pixels up and left, and
 * reads each label's move generation from the UI state.
 */
#include <gtest/gtest.h>

#include "windows/drag_fixture.h"
#include "windows/peek.h"

namespace quova::testing {
namespace {

struct WindowEvents : WindowFixture {
  Note note = make_note(300, 200);
  std::string label = open(note);  // effects on: the window is at (278, 178)
  // Returns 0 for a label that has no generation yet, so a label never moved reads as 0.
  std::uint64_t generation(const std::string& l) {
    return core().with_ui([&](UiState& ui) {
      auto it = ui.move_generation.find(l);
      return it == ui.move_generation.end() ? 0 : it->second;
    });
  }
};

TEST_F(WindowEvents, ABurstOfMovesIsSavedOnceFourHundredMillisecondsAfterTheLast) {
  for (int i = 0; i < 5; ++i) {
    wm_move(label, 400 + 10 * i, 300);
    shell.advance(milliseconds(50));
    // Each move restarts the 400 ms wait, so with moves 50 ms apart nothing is written during the
    // burst.
    EXPECT_EQ(stored(note).x, 300) << "after move " << i;
  }
  // The last move came at 200 ms: nothing is written before 600 ms.
  shell.advance(milliseconds(349));
  EXPECT_EQ(stored(note).x, 300);
  shell.advance(milliseconds(1));
  // Only the last move is saved: window x 440 gives stored x 462.
  EXPECT_EQ(stored(note).x, 440 + 22);
  EXPECT_EQ(stored(note).y, 322);
  // The generation counts every move, 5 here, although only one write happens.
  EXPECT_EQ(generation(label), 5u);
}

TEST_F(WindowEvents, OnlyTheLatestMoveOfAWindowWritesAndWindowsDoNotHoldEachOtherBack) {
  Note other = make_note(600, 200);
  std::string other_label = open(other);
  wm_move(label, 400, 300);
  shell.advance(milliseconds(300));
  wm_move(other_label, 700, 300);
  shell.advance(milliseconds(100));
  // Its move at 0 ms comes due at 400 ms, though the other window moved at 300 ms.
  EXPECT_EQ(stored(note).x, 422);  // its own 400 ms are over
  // The other note moved at 300 ms, so its save is not due until 700 ms.
  EXPECT_EQ(stored(other).x, 600);
  shell.advance(milliseconds(300));
  EXPECT_EQ(stored(other).x, 722);
}

TEST_F(WindowEvents, MovesDuringADragAreNotSaved) {
  // A label in the dragging set has its moves ignored.
  core().with_ui([&](UiState& ui) { ui.dragging.insert(label); });
  wm_move(label, 400, 300);
  wm_move(label, 420, 300);
  shell.advance(milliseconds(1000));
  EXPECT_EQ(stored(note).x, 300);
  // Moves made during a drag do not even raise the generation.
  EXPECT_EQ(generation(label), 0u);

  // Once the drag is over, a late move is saved as any other.
  core().with_ui([&](UiState& ui) { ui.dragging.erase(label); });
  wm_move(label, 440, 300);
  shell.advance(milliseconds(400));
  // Window x 440 is stored as 462, the same offset as outside a drag.
  EXPECT_EQ(stored(note).x, 462);
}

TEST_F(WindowEvents, OtherWindowsAndOtherEventsWriteNothing) {
  WindowOptions dashboard;
  dashboard.label = "dashboard";
  shell.create_window(dashboard);
  // Counts timers before the events, so any debounce or focus timer they asked for would show.
  const int timers = shell.timers_asked;
  wm_move("dashboard", 10, 10);
  shell.fire_window_event(label, WindowEvent{WindowEventKind::Resized, {}});
  shell.fire_window_event(label, WindowEvent{WindowEventKind::Focused, {}});
  shell.advance(milliseconds(1000));
  EXPECT_EQ(shell.timers_asked, timers);
  EXPECT_EQ(generation("dashboard"), 0u);
  EXPECT_EQ(stored(note), note);
}

TEST_F(WindowEvents, LosingTheFocusStartsTheCheckOnlyWhileSomethingFloats) {
  int timers = shell.timers_asked;
  shell.fire_window_event(label, WindowEvent{WindowEventKind::Unfocused, {}});
  // With nothing floating, losing the focus asks for no timer.
  EXPECT_EQ(shell.timers_asked, timers);

  // A revealed label counts as floating, so the next unfocus asks for one timer.
  core().with_ui([&](UiState& ui) { ui.revealed.insert(label); });
  shell.fire_window_event(label, WindowEvent{WindowEventKind::Unfocused, {}});
  EXPECT_EQ(shell.timers_asked, timers + 1);
}

TEST_F(WindowEvents, APeekEndsWhenTheFocusLeavesOurWindowsButNotWhenItMovesBetweenThem) {
  Note other = make_note(600, 200);
  std::string other_label = open(other);
  struct Case {
    const char* what;
    bool focus_goes_to_other_note;
    bool peek_still_on;
  } cases[] = {{"another program", false, false}, {"another note", true, true}};
  for (const auto& c : cases) {
    // Turns the peek on only when none is active, so a peek left on is not toggled off.
    if (peeked().empty()) toggle_peek(app);
    shell.drain();
    // Both note windows take part in the peek.
    ASSERT_EQ(peeked().size(), 2u) << c.what;
    ASSERT_TRUE(shell.is_focused(label)) << c.what;

    shell.fire_window_event(label, WindowEvent{WindowEventKind::Unfocused, {}});
    if (c.focus_goes_to_other_note)
      shell.fire_window_event(other_label, WindowEvent{WindowEventKind::Focused, {}});
    // The focus check runs at 200 ms: at 199 ms the peek is still untouched.
    shell.advance(milliseconds(199));
    EXPECT_EQ(peeked().size(), 2u) << c.what;
    shell.advance(milliseconds(1));
    EXPECT_EQ(!peeked().empty(), c.peek_still_on) << c.what;
    EXPECT_EQ(in_front(label), c.peek_still_on) << c.what;
  }
}

TEST_F(WindowEvents, AFloatEndsWhenTheFocusLeavesOurWindows) {
  float_briefly(app, label);
  shell.set_focused(label, true);
  // While it holds the focus, a floated window stays in front past its time.
  shell.advance(milliseconds(1500));  // focused: it stays in front past its time
  ASSERT_TRUE(in_front(label));
  shell.fire_window_event(label, WindowEvent{WindowEventKind::Unfocused, {}});
  shell.advance(milliseconds(200));
  // After the focus leaves and the 200 ms check runs, the float ends and the window returns to the
  // wallpaper layer.
  EXPECT_FALSE(revealed(label));
  EXPECT_TRUE(on_wallpaper(label));
}

TEST_F(WindowEvents, ADestroyedWindowLeavesTheLayerRegistry) {
  const std::uint64_t id = handle(label);
  // Opening a note registers its window on the wallpaper layer.
  ASSERT_TRUE(app.layers().is_managed(id));
  ASSERT_TRUE(app.layers().is_wallpaper_window(id));
  shell.fire_window_event(label, WindowEvent{WindowEventKind::Destroyed, {}});
  EXPECT_FALSE(app.layers().is_managed(id));
  EXPECT_FALSE(app.layers().is_wallpaper_window(id));
}

}  // namespace
}  // namespace quova::testing
