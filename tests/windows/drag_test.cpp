/*
 * Tests the drag of a note or board window as the test shell sees it. begin_drag starts a loop
 * that polls the window on timers until the primary button is up or the window is gone. While it
 * runs, it sends board-hover events as the board under a note's centre changes, and one drag-end
 * when it stops. At the release the window's place is stored, a note over a board is pinned there
 * in board units, and a window floated in front for the drag goes back to its layer unless it has
 * the focus. board_drop_position decides where on a board a note lands.
 */
#include "windows/drag.h"

#include <gtest/gtest.h>

#include <cmath>

#include "windows/drag_fixture.h"
#include "windows/peek.h"

namespace quova::testing {
namespace {

// Expected points are offsets from the board's corner: "well inside" gives 1100 - 1000 = 100 and
// 600 - 500 = 100. The note's centre must lie in the board, with the left and top edges counted
// and the right and bottom edges not: 1350 + 50 = 1400 is the right edge, so there is no point.
// Each offset is then held 14 inside the frame: 995 - 1000 = -5 becomes 14, and 1340 gives 340,
// held to 400 - 100 - 14 = 286. A note larger than the board ends at 14.
TEST(BoardDropPosition, TheCentreDecidesAndTheFrameHoldsTheNoteInside) {
  const LogicalRect board{1000, 500, 400, 300};
  struct Case {
    const char* what;
    LogicalRect note;
    std::optional<Point> expected;
  } cases[] = {
      {"well inside", {1100, 600, 100, 80}, Point{100, 100}},
      {"over the left frame", {995, 600, 100, 80}, Point{14, 100}},
      {"over the top frame", {1100, 505, 100, 80}, Point{100, 14}},
      {"past the right edge, centre inside", {1340, 600, 100, 80}, Point{286, 100}},
      {"past the bottom edge, centre inside", {1100, 750, 100, 80}, Point{100, 206}},
      {"centre on the left edge counts", {950, 600, 100, 80}, Point{14, 100}},
      {"centre on the right edge does not", {1350, 600, 100, 80}, std::nullopt},
      {"centre on the bottom edge does not", {1100, 760, 100, 80}, std::nullopt},
      {"centre above the board", {1100, 400, 100, 80}, std::nullopt},
      {"wider than the board: held at the frame", {900, 600, 600, 80}, Point{14, 100}},
      {"taller than the board: held at the frame", {1100, 350, 100, 600}, Point{100, 14}},
      {"a position that is not a number", {NAN, 600, 100, 80}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(board_drop_position(c.note, board), c.expected) << c.what;
}

struct Drag : WindowFixture {
  Drag() { set_effects(false); }  // window place = paper place, for readable numbers

  // Presses the button before begin_drag so the loop does not end at its first poll. It then
  // drains the main thread so the work begin_drag posted has run before the test looks.
  void start(const std::string& label, DragMode mode = {}) {
    screen.set_primary_button(true);
    begin_drag(app, label, mode);
    shell.drain();
  }
  void let_go() { screen.set_primary_button(false); }
  // Builds the board-hover payload the tests expect, with a JSON null boardId when no board is
  // under the note.
  std::string hover(const std::optional<std::string>& board, const std::string& note_id) {
    return "{\"boardId\":" + (board ? "\"" + *board + "\"" : std::string("null")) + ",\"noteId\":\"" +
           note_id + "\"}";
  }
};

// Only two of the seven boards are targets. The folded board, the one without a window, the one on
// desktop Two, the hidden one and the one on desktop "Nine" are all left out. Each target carries
// the board's stored place and size and its zoom.
TEST_F(Drag, TheBoardsANoteCanLandOnShowHereOpenAndUnfolded) {
  Board open_here = make_board(0, 0, 400, 300);
  Board folded = make_board(0, 0, 400, 300);
  folded.collapsed = true;
  save_board(core(), folded);
  make_board(0, 0, 400, 300, false);  // no window
  Board elsewhere = make_board(0, 0, 400, 300);
  elsewhere.desktop = desk(1).key;
  save_board(core(), elsewhere);
  Board off = make_board(0, 0, 400, 300);
  off.placement = Placement::Hidden;
  save_board(core(), off);
  Board gone = make_board(0, 0, 400, 300);
  gone.desktop = DesktopKey{"windows", "0BAD", 9, "desktop", "Nine"};
  save_board(core(), gone);
  Board everywhere = make_board(10, 20, 300, 200);
  everywhere.placement = Placement::All;
  everywhere.zoom = 0.5;
  save_board(core(), everywhere);

  // Latest in the board list first: it wins where boards overlap.
  EXPECT_EQ(drop_targets(app), (std::vector<DropTarget>{{everywhere.id, {10, 20, 300, 200}, 0.5},
                                                        {open_here.id, {0, 0, 400, 300}, 1}}));
}

// Polls fall 30 ms after the start and every 12 ms after that: 30, 42, ..., 90, 102. Let go at 10
// ms, the drag runs on until the first poll at 30; let go at 100 ms, it ends at 102. Each case
// stops 1 ms short to show the drag still on with no drag-end yet, and one more ms ends it.
TEST_F(Drag, TheLoopEndsAtTheFirstPollAfterTheButtonIsLetGo) {
  struct Case {
    const char* what;
    int let_go_at;  // ms after the drag began
    int ended_by;
  } cases[] = {{"let go before the first poll", 10, 30}, {"let go while polling", 100, 102}};
  for (const auto& c : cases) {
    std::string label = open(make_note());
    shell.take_announcements();
    start(label);
    EXPECT_TRUE(dragging(label)) << c.what;
    shell.advance(milliseconds(c.let_go_at));
    let_go();
    shell.advance(milliseconds(c.ended_by - c.let_go_at - 1));
    EXPECT_TRUE(dragging(label)) << c.what;
    EXPECT_TRUE(events("drag-end").empty()) << c.what;
    shell.advance(milliseconds(1));
    EXPECT_FALSE(dragging(label)) << c.what;
    EXPECT_EQ(events("drag-end"), std::vector<std::string>{"{\"label\":\"" + label + "\"}"}) << c.what;
    // No timer is asked for after the end, so the loop has stopped polling rather than going on
    // with an idle drag.
    const int timers = shell.timers_asked;
    shell.advance(milliseconds(100));
    EXPECT_EQ(shell.timers_asked, timers) << c.what << ": no poll after the end";
  }
}

// The polls at 30 and 42 ms still see the window. The close at 50 ms is noticed by the poll at 54,
// which ends the drag with a single drag-end.
TEST_F(Drag, TheLoopEndsWhenTheWindowGoes) {
  std::string label = open(make_note());
  start(label);
  shell.advance(milliseconds(50));
  shell.close_window(label);
  shell.advance(milliseconds(12));
  EXPECT_FALSE(dragging(label));
  EXPECT_EQ(events("drag-end").size(), 1u);
}

// A second begin_drag on a window already being dragged starts no second loop: only one drag-end
// follows the release.
TEST_F(Drag, ASecondStartDuringADragIsLeftToTheFirst) {
  std::string label = open(make_note());
  start(label);
  shell.advance(milliseconds(50));
  start(label);
  shell.advance(milliseconds(50));
  let_go();
  shell.advance(milliseconds(200));
  EXPECT_EQ(events("drag-end").size(), 1u);
}

// The 240 x 240 note's centre is its corner plus 120. The steps put the centre at x 220 (no
// board), 1120 (left), 1130 (left, no event), 1320 (both boards, right wins) and 1520 (right, no
// event), then at y 1020 (none) and 1030 (none, no event). The fourth event, with the board
// already none, is sent at the release.
TEST_F(Drag, HoverEventsComeOnlyWhenTheBoardUnderTheNoteChanges) {
  Board left = make_board(1000, 100, 400, 300);
  Board right = make_board(1300, 100, 400, 300);  // later in the list: wins the overlap
  Note note = make_note(100, 100);
  std::string label = open(note);
  shell.take_announcements();
  start(label);
  struct Step {
    double x, y;  // paper top-left; the note is 240 x 240
  } steps[] = {{100, 100}, {1000, 100}, {1010, 110}, {1200, 100}, {1400, 100}, {1400, 900}, {1400, 910}};
  // The first advance reaches the 30 ms poll; each 12 ms advance after a move lets exactly one
  // poll see the new place.
  shell.advance(milliseconds(30));
  for (const auto& s : steps) {
    shell.set_outer_position(label, {s.x, s.y});
    shell.advance(milliseconds(12));
  }
  let_go();
  shell.advance(milliseconds(12));
  EXPECT_EQ(events("board-hover"),
            (std::vector<std::string>{hover(left.id, note.id), hover(right.id, note.id),
                                      hover(std::nullopt, note.id), hover(std::nullopt, note.id)}));
}

// A board window dragged over another board sends no hover, yet the drag still ends with its
// drag-end.
TEST_F(Drag, ABoardDragSendsNoHoverEvents) {
  make_board(1000, 100, 400, 300);
  Board dragged = make_board(0, 0, 400, 300);
  std::string label = "board-" + dragged.id;
  shell.take_announcements();
  start(label);
  shell.set_outer_position(label, {1100, 150});
  shell.advance(milliseconds(30));
  let_go();
  shell.advance(milliseconds(12));
  EXPECT_TRUE(events("board-hover").empty());
  EXPECT_EQ(events("drag-end").size(), 1u);
}

// The note and then the board are dragged to 640, 480 on monitor DP-2. The note stores its place,
// its monitor and a later touchedAt; the board's record differs from before only in x and y.
TEST_F(Drag, AtTheEndTheWindowsPlaceIsStored) {
  Note note = make_note(100, 100);
  std::string note_label_ = open(note);
  Board board = make_board(1000, 100, 400, 300);
  std::string board_label = "board-" + board.id;
  for (const auto& label : {note_label_, board_label}) {
    start(label);
    shell.set_monitor(label, "DP-2");
    shell.advance(milliseconds(30));
    shell.set_outer_position(label, {640, 480});
    let_go();
    shell.advance(milliseconds(12));
  }
  Note after = stored(note);
  EXPECT_EQ(after.x, 640);
  EXPECT_EQ(after.y, 480);
  EXPECT_EQ(after.monitor, "DP-2");
  EXPECT_GT(after.touchedAt, note.touchedAt);
  Board moved = board;
  moved.x = 640;
  moved.y = 480;
  EXPECT_EQ(stored(board), moved);
}

// The window manager reports the new place only after the release: the loop and
// the save ask the X server where the window is.
TEST_F(Drag, TheLoopAndTheSaveFollowTheWindowWhileTheWindowManagerMovesIt) {
  // The shell's outer place stays at 100, 100 throughout, and only the frame position on the
  // screen moves. A frame at 1100, 150 puts the note's centre at 1220, 270, inside the board's
  // 1000..1400 by 100..400, so a hover comes. The frame at 700, 150 at the release is what is
  // stored.
  Note note = make_note(100, 100);
  std::string label = open(note);
  Board board = make_board(1000, 100, 400, 300);
  start(label);
  shell.advance(milliseconds(30));
  screen.set_frame_position(handle(label), std::pair{1100.0, 150.0});
  shell.advance(milliseconds(12));
  EXPECT_EQ(events("board-hover"), std::vector<std::string>{hover(board.id, note.id)});
  screen.set_frame_position(handle(label), std::pair{700.0, 150.0});
  let_go();
  shell.advance(milliseconds(12));
  EXPECT_EQ(stored(note).x, 700);
  EXPECT_EQ(stored(note).y, 150);
  EXPECT_EQ(shell.window(label)->outer, (PhysicalPoint{100, 100})) << "the shell heard of no move";
}

// With effects on, the window's outer corner sits 22 left of and above the paper. In follow mode
// the paper's corner is kept at the pointer minus the grab offset (10, 20). A pointer at 600, 400
// gives an outer corner of 600 - 10 - 22 = 568 and 400 - 20 - 22 = 358, and the next poll follows
// the pointer to 700, 450.
TEST_F(Drag, InFollowModeTheWindowKeepsTheGrabOffsetUnderThePointer) {
  set_effects(true);
  std::string label = open(make_note());
  start(label, DragMode{Point{10, 20}});
  screen.set_cursor(std::make_pair(600.0, 400.0));
  shell.advance(milliseconds(30));
  EXPECT_EQ(shell.window(label)->outer, (PhysicalPoint{600 - 10 - 22, 400 - 20 - 22}));
  screen.set_cursor(std::make_pair(700.0, 450.0));
  shell.advance(milliseconds(12));
  EXPECT_EQ(shell.window(label)->outer, (PhysicalPoint{700 - 10 - 22, 450 - 20 - 22}));
}

// start floats the window in front, and the focus is set after the start, before the release.
// Whether the drag lasted 100 ms or 3 s, an unfocused window is back on the wallpaper at the first
// poll after the release, while a focused one stays in front. The extra 2 s show no later change.
TEST_F(Drag, AWindowFloatedForTheDragGoesBackToItsLayerUnlessItHasTheFocus) {
  struct Case {
    const char* what;
    bool focused;
    int drag_ms;
  } cases[] = {{"long drag, no focus", false, 3000},
               {"short drag, no focus", false, 100},
               {"long drag, focused", true, 3000}};
  for (const auto& c : cases) {
    std::string label = open(make_note());
    start(label);
    EXPECT_TRUE(in_front(label)) << c.what;
    shell.set_focused(label, c.focused);
    shell.advance(milliseconds(c.drag_ms));
    EXPECT_TRUE(in_front(label)) << c.what << ": in front while dragged";
    let_go();
    shell.advance(milliseconds(12));
    EXPECT_EQ(on_wallpaper(label), !c.focused) << c.what;
    shell.advance(milliseconds(2000));
    EXPECT_EQ(on_wallpaper(label), !c.focused) << c.what;
    shell.close_window(label);
  }
}

// The window manager takes the keyboard when it starts the move: our window
// loses the focus for as long as the button is held, without the user leaving it.
TEST_F(Drag, TheWindowManagersGrabEndsNeitherTheDragsFloatNorAPeek) {
  // Runs once without a peek and once with one on. The Unfocused event that the window manager's
  // grab brings while the button is held ends neither the drag nor its float. With a peek on, both
  // windows stay peeked, and other is in front only because of the peek.
  for (bool peek : {false, true}) {
    std::string other = open(make_note()), label = open(make_note());
    if (peek) {
      toggle_peek(app);
      shell.drain();
      ASSERT_EQ(peeked().size(), 2u);
    }
    shell.set_focused(label, true);
    start(label);
    shell.set_focused(label, false);
    shell.fire_window_event(label, WindowEvent{WindowEventKind::Unfocused, {}});
    shell.advance(milliseconds(2000));
    EXPECT_TRUE(dragging(label)) << "peek " << peek;
    EXPECT_TRUE(in_front(label)) << "peek " << peek << ": carried in front";
    EXPECT_EQ(peeked().size(), peek ? 2u : 0u) << "peek " << peek;
    EXPECT_EQ(in_front(other), peek);

    // Let go: the grab ends and the focus comes back to the window.
    shell.set_focused(label, true);
    shell.fire_window_event(label, WindowEvent{WindowEventKind::Focused, {}});
    let_go();
    shell.advance(milliseconds(1000));
    EXPECT_FALSE(dragging(label));
    EXPECT_TRUE(in_front(label)) << "peek " << peek << ": focused, it stays in front";
    EXPECT_EQ(peeked().size(), peek ? 2u : 0u) << "peek " << peek;

    // Ends the peek and every reveal, and closes both windows, so the next case starts with
    // nothing floated.
    end_peek(app);
    end_all_reveals(app);
    shell.drain();
    shell.close_window(label);
    shell.close_window(other);
  }
}

// A focus lost during the drag and never given back leaves the peek on while the drag runs. Once
// kFocusCheckDelay has passed after the end, the peek is off and the window is back on the
// wallpaper.
TEST_F(Drag, AFocusLostForGoodDuringADragEndsThePeekOnceTheDragIsOver) {
  std::string label = open(make_note());
  toggle_peek(app);
  shell.drain();
  start(label);
  shell.set_focused(label, false);
  shell.fire_window_event(label, WindowEvent{WindowEventKind::Unfocused, {}});
  shell.advance(milliseconds(1000));
  ASSERT_FALSE(peeked().empty());
  let_go();
  shell.advance(milliseconds(12));
  EXPECT_FALSE(dragging(label));
  shell.advance(kFocusCheckDelay);
  EXPECT_TRUE(peeked().empty());
  EXPECT_TRUE(on_wallpaper(label));
}

// With the shell refusing timers the loop cannot poll. begin_drag then ends the drag at once,
// sends its drag-end and puts the window back on the wallpaper, so no dragging mark is left to
// block the next start.
TEST_F(Drag, ADragThatCannotBeFollowedLeavesNoMarkBehind) {
  std::string label = open(make_note());
  shell.refuse_timers = true;
  start(label);
  EXPECT_FALSE(dragging(label));
  EXPECT_EQ(events("drag-end").size(), 1u);
  EXPECT_TRUE(on_wallpaper(label));

  // The next drag starts afresh.
  shell.refuse_timers = false;
  start(label);
  EXPECT_TRUE(dragging(label));
}

// Invoked from a window, begin_drag drags that window and answers null. Invoked for a label with
// no window, it fails with the shell's error text and marks nothing as dragged.
TEST_F(Drag, TheCommandDragsTheCallingWindow) {
  std::string label = open(make_note());
  screen.set_primary_button(true);
  auto reply = shell.invoke(label, "begin_drag", nullptr);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok);
  EXPECT_EQ(reply->body, "null");
  EXPECT_TRUE(dragging(label));

  reply = shell.invoke("note-without-window", "begin_drag", nullptr);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->body, "current webview is not a WebviewWindow");
  EXPECT_FALSE(dragging("note-without-window"));
}

struct Drop : Drag {
  // A zoom 2 board of 800 x 600 at (1000, 100) and a note window on the desktop.
  Drop() {
    board = make_board(1000, 100, 800, 600);
    board.zoom = 2;
    save_board(core(), board);
    note = make_note(100, 100);
    label = open(note);
  }
  // Moves the window between the first poll and the next, so one poll sees the note over its
  // target before the release ends the drag.
  void drag_to(double x, double y) {
    start(label);
    shell.advance(milliseconds(30));
    shell.set_outer_position(label, {x, y});
    shell.advance(milliseconds(12));
    let_go();
    shell.advance(milliseconds(12));
  }
  Board board;
  Note note;
  std::string label;
};

// The note's corner lies 100, 100 screen pixels into the board; divided by zoom 2 that is 50, 50
// in board units, and scale 0.5 keeps its size on the screen. Once pinned, the note loses its own
// window, and a note-pinned event names both the board and the note.
TEST_F(Drop, ANoteLetGoOverABoardIsPinnedThereInBoardUnits) {
  drag_to(1100, 200);
  const Note after = stored(note);
  EXPECT_EQ(after.boardId, board.id);
  EXPECT_EQ(after.scale, 0.5);  // as large on the screen as before
  EXPECT_EQ(after.x, 50);
  EXPECT_EQ(after.y, 50);
  EXPECT_FALSE(shell.has_window(label));
  EXPECT_EQ(events("note-pinned"), (std::vector<std::string>{"{\"boardId\":\"" + board.id + "\",\"noteId\":\"" +
                                                              note.id + "\"}"}));
}

// The boards are deleted after the last poll saw the note over one, so the pin at the release
// fails. The note stays loose, its stored place stays 100, 100, and its window stays where it was
// let go, at 1100, 200.
TEST_F(Drop, ADropThatCannotPinLeavesTheWindowAndTheStoredPlace) {
  start(label);
  shell.advance(milliseconds(30));
  shell.set_outer_position(label, {1100, 200});
  shell.advance(milliseconds(12));
  core().with_db([&](Connection& conn) { conn.execute_batch("DELETE FROM boards"); });
  let_go();
  shell.advance(milliseconds(12));
  const Note after = stored(note);
  EXPECT_FALSE(after.boardId);
  EXPECT_EQ(after.x, 100);
  EXPECT_EQ(after.y, 100);
  EXPECT_EQ(shell.window(label)->outer, (PhysicalPoint{1100, 200}));
}

// At 500, 200 the centre (620, 320) lies left of the board, so the note keeps its window and the
// release stores its new x.
TEST_F(Drop, ANoteLetGoBesideTheBoardStaysOnTheDesktop) {
  drag_to(500, 200);
  const Note after = stored(note);
  EXPECT_FALSE(after.boardId);
  EXPECT_EQ(after.x, 500);
  EXPECT_TRUE(shell.has_window(label));
}

}  // namespace
}  // namespace quova::testing
