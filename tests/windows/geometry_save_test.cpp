/*
 * Tests save_window_geometry, which writes a window's place back to its note or board record. A
 * note's x and y are its paper corner in logical pixels: the outer position divided by the
 * window's scale, plus a 22 pixel margin when the window was made with effects on. Passing true,
 * as after a drag, also stores the monitor and the touch time. Pinned or trashed notes, a board's
 * size and windows without a record are left alone.
 */
#include "windows/geometry_save.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "windows/drag_fixture.h"

namespace quova::testing {
namespace {

using GeometrySave = WindowFixture;

// At scale 2, an outer corner of 200, 100 gives 100, 50 logical, and adding 22 gives 122, 72. With
// effects off at scale 1.5, 300, 150 gives 200, 100.
TEST_F(GeometrySave, ANoteStoresItsPaperCornerInLogicalPixels) {
  struct Case {
    const char* what;
    bool effects;
    double scale;
    PhysicalPoint outer;
    double x, y;
  } cases[] = {
      {"effects on", true, 1, {100, 50}, 122, 72},
      {"effects off", false, 1, {100, 50}, 100, 50},
      {"effects on, scale 2", true, 2, {200, 100}, 122, 72},
      {"effects off, scale 1.5", false, 1.5, {300, 150}, 200, 100},
  };
  for (const auto& c : cases) {
    set_effects(c.effects);
    Note note = make_note();
    std::string label = open(note);
    shell.set_scale(label, c.scale);
    shell.set_outer_position(label, c.outer);
    save_window_geometry(app, label, false);
    EXPECT_EQ(stored(note).x, c.x) << c.what;
    EXPECT_EQ(stored(note).y, c.y) << c.what;
  }
}

// The margin follows the effects setting at open, not at save: a window opened with effects and
// sitting at 100 stores 122 even with effects off by then.
TEST_F(GeometrySave, AWindowKeepsTheMarginItWasMadeWith) {
  struct Case {
    bool effects_at_open, effects_at_save;
    double x;
  } cases[] = {{true, false, 122}, {false, true, 100}};
  for (const auto& c : cases) {
    set_effects(c.effects_at_open);
    Note note = make_note();
    std::string label = open(note);
    set_effects(c.effects_at_save);
    shell.set_outer_position(label, {100, 50});
    save_window_geometry(app, label, false);
    EXPECT_EQ(stored(note).x, c.x) << "opened with effects " << c.effects_at_open;
  }
}

// While the window manager places a new window, the toolkit may report a place
// the window never had; the save 400 ms later asks the X server where the frame is.
TEST_F(GeometrySave, TheSaveAfterAMoveStoresWhereTheServerSaysTheFrameIs) {
  // The frame sits at 2 × (300 − 22), 2 × (200 − 22) physical while the toolkit says 0, 0. The
  // delayed save divides by scale 2 and adds 22, giving back 300, 200. The second frame, at 1000,
  // 200, gives 522, 122.
  Note note = make_note(300, 200);
  std::string label = open(note);
  shell.set_scale(label, 2);
  screen.set_frame_position(handle(label), std::pair{2 * (300.0 - 22), 2 * (200.0 - 22)});
  shell.set_outer_position(label, {0, 0});
  wm_move(label, 0, 0);
  shell.advance(kGeometrySaveDelay);
  EXPECT_EQ(stored(note).x, 300);
  EXPECT_EQ(stored(note).y, 200);

  screen.set_frame_position(handle(label), std::pair{2 * 500.0, 2 * 100.0});
  wm_move(label, 0, 0);
  shell.advance(kGeometrySaveDelay);
  EXPECT_EQ(stored(note).x, 522);
  EXPECT_EQ(stored(note).y, 122);
}

// Without the drag flag only x and y change. The window's monitor DP-1 is not stored, so HDMI-0
// stays, and 500 + 22 gives 522.
TEST_F(GeometrySave, AMoveChangesOnlyThePlace) {
  Note note = make_note();
  note.monitor = "HDMI-0";
  save_note(core(), note);
  std::string label = open(note);
  shell.set_monitor(label, "DP-1");
  shell.set_outer_position(label, {500, 400});
  save_window_geometry(app, label, false);

  Note expected = note;
  expected.x = 522;
  expected.y = 422;
  EXPECT_EQ(stored(note), expected);
}

// After a drag the window's monitor is stored when the shell knows one; otherwise the stored
// monitor stays. touchedAt moves to the save time, while updatedAt and the content are left as
// they were.
TEST_F(GeometrySave, AfterADragTheMonitorAndTouchTimeAreStoredToo) {
  struct Case {
    std::optional<std::string> window_monitor;
    std::string stored_monitor;
  } cases[] = {{"DP-1", "DP-1"}, {std::nullopt, "HDMI-0"}};
  for (const auto& c : cases) {
    Note note = make_note();
    note.monitor = "HDMI-0";
    save_note(core(), note);
    std::string label = open(note);
    shell.set_monitor(label, c.window_monitor);
    shell.set_outer_position(label, {500, 400});
    const std::int64_t before = now_ms();
    save_window_geometry(app, label, true);

    Note after = stored(note);
    EXPECT_EQ(after.x, 522);
    EXPECT_EQ(after.monitor, c.stored_monitor);
    EXPECT_GE(after.touchedAt, before);
    EXPECT_EQ(after.updatedAt, note.updatedAt);
    EXPECT_EQ(after.content, note.content);
  }
}

// The window is still up when the save lands, but the note has moved on.
TEST_F(GeometrySave, ANoteThatIsNoLongerLooseAndLiveKeepsItsPlace) {
  // Each change is saved after the window opened, and the record then stays unchanged whether or
  // not the save follows a drag.
  struct Case {
    const char* what;
    std::function<void(Note&)> change;
  } cases[] = {
      {"pinned", [](Note& n) { n.boardId = "b1", n.x = 40, n.y = 60; }},
      {"trashed", [](Note& n) { n.deletedAt = 5000; }},
  };
  for (const auto& c : cases) {
    Note note = make_note();
    std::string label = open(note);
    c.change(note);
    save_note(core(), note);
    shell.set_outer_position(label, {700, 500});
    for (bool dragged : {false, true}) {
      save_window_geometry(app, label, dragged);
      EXPECT_EQ(stored(note), note) << c.what << (dragged ? " after a drag" : "");
    }
  }
}

// A board has no margin: an outer corner of 600, 300 at scale 2 stores 300, 150. The inner size
// reported mid-fold is not written over its stored size.
TEST_F(GeometrySave, ABoardStoresItsOuterPlaceAndKeepsItsSize) {
  Board board = make_board(100, 100, 500, 400);
  const std::string label = "board-" + board.id;
  shell.set_scale(label, 2);
  shell.set_outer_position(label, {600, 300});
  shell.set_inner_size(label, 900, 46);  // a fold or a resize under way
  save_window_geometry(app, label, false);

  Board expected = board;
  expected.x = 300;
  expected.y = 150;
  EXPECT_EQ(stored(board), expected);
}

// A label whose window is not open and a window whose label names no record each write nothing.
TEST_F(GeometrySave, NothingIsWrittenWithoutAWindowOfOurs) {
  Note note = make_note();
  // No window for the note yet.
  save_window_geometry(app, note_label(note.id), true);
  EXPECT_EQ(stored(note), note);

  WindowOptions dashboard;
  dashboard.label = "dashboard";
  shell.create_window(dashboard);
  save_window_geometry(app, "dashboard", false);  // no record to write; must not throw
  EXPECT_EQ(stored(note), note);
}

}  // namespace
}  // namespace quova::testing
