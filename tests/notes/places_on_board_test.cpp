// Board units: keeping a note on a board, the free spot for a new one, where a
// pinned note is seen, and what a note leaves behind on its board.

#include <gtest/gtest.h>

#include <cmath>

#include "boards/board_geometry.h"
#include "boards/board_links.h"
#include "note_commands_fixture.h"
#include "store/store.h"

namespace quova::testing {
namespace {

using OnBoard = NoteCommandsTest;

// Every board built here keeps the id "b1" and the position (100, 50) from sample_board, so notes
// and links below that name "b1" land on it; only size and zoom vary.
Board board_of(double w, double h, double zoom) {
  Board board = sample_board("b1", 100, 50);
  board.w = w;
  board.h = h;
  board.zoom = zoom;
  return board;
}

// The frame is the board size divided by the zoom, less a margin of 14 / zoom on each side. For a
// 640 x 440 board at zoom 1 a 240 x 240 note can go from 14 to 386 in x and from 14 to 186 in y.
// At zoom 0.5 the inside is 1280 x 880 with a margin of 28. A note too big for the inside is
// pinned at the top-left margin.
TEST(ClampOnBoard, KeepsTheNoteInsideTheFrame) {
  struct Row {
    const char* what;
    double zoom, x, y, w, h;
    Point want;
  };
  const Row rows[] = {
      {"inside", 1, 100, 100, 240, 240, {100, 100}},
      {"above and left", 1, -50, -50, 240, 240, {14, 14}},
      {"above and left, zoom 2", 2, -50, -50, 240, 240, {7, 7}},
      {"beyond the right and bottom", 1, 900, 900, 240, 240, {386, 186}},
      {"beyond, zoom 0.5", 0.5, 5000, 5000, 240, 240, {1280 - 28 - 240, 880 - 28 - 240}},
      {"wider and taller than the inside", 1, 300, 300, 700, 500, {14, 14}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(clamp_on_board(board_of(640, 440, row.zoom), row.x, row.y, row.w, row.h), row.want);
  }
}

// The first spot is 24 / 48 past the margin (38, 62 at zoom 1; 31, 55 at zoom 2, where the margin
// is 7). Each taken spot moves the next try by (30, 26). A spot 11 off on both axes still counts
// as taken, while one 12 off on one axis is free.
TEST(BoardCascadeSpot, StepsPastTakenSpotsAndWrapsAtTheEdges) {
  struct Row {
    const char* what;
    double bw, bh, zoom;
    std::vector<Point> taken;
    Point want;
  };
  const Row rows[] = {
      {"empty board", 640, 440, 1, {}, {38, 62}},
      {"first spot taken", 640, 440, 1, {{38, 62}}, {68, 88}},
      {"near the first spot counts as taken", 640, 440, 1, {{49, 73}}, {68, 88}},
      {"12 away is free", 640, 440, 1, {{50, 62}}, {38, 62}},
      {"two taken", 640, 440, 1, {{38, 62}, {68, 88}}, {98, 114}},
      {"zoom 2", 1280, 880, 2, {}, {31, 55}},
      // (68, 88) is too low: back to the top at 38 + 68 mod 60 = 46, still taken;
      // then (76, 88), too low again: 38 + 76 mod 60 = 54 is free.
      {"wraps at the bottom", 640, 330, 1, {{38, 62}}, {54, 62}},
      // The same wraps at the right edge, then kept on the narrow board.
      {"wraps at the right", 300, 440, 1, {{38, 62}}, {46, 62}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Point got = board_cascade_spot(board_of(row.bw, row.bh, row.zoom), row.taken, 240, 240);
    EXPECT_DOUBLE_EQ(got.x, row.want.x);
    EXPECT_DOUBLE_EQ(got.y, row.want.y);
  }
}

// Notes are packed every 2 units over more than the whole board, so every try is taken. Whatever
// spot is returned still falls inside the clamped range of a 240 x 240 note on a 640 x 440 board.
TEST(BoardCascadeSpot, GivesUpAfterFortyTriesAndKeepsTheLastSpotOnTheBoard) {
  std::vector<Point> everywhere;
  for (double x = 0; x < 700; x += 2)
    for (double y = 0; y < 500; y += 2) everywhere.push_back({x, y});
  Point got = board_cascade_spot(board_of(640, 440, 1), everywhere, 240, 240);
  EXPECT_GE(got.x, 14);
  EXPECT_LE(got.x, 386);
  EXPECT_GE(got.y, 14);
  EXPECT_LE(got.y, 186);
}

// Hidden notes, trashed notes and notes on another board are all at (38, 62), yet the first spot
// stays free, so they are not counted as taken.
TEST_F(OnBoard, TheFreeSpotLooksOnlyAtTheBoardsVisibleLiveNotes) {
  Board board = put(board_of(640, 440, 1));
  Note hidden = sample_note("hidden", 38, 62);
  hidden.boardId = "b1";
  hidden.hidden = true;
  Note trashed = sample_note("trashed", 38, 62);
  trashed.boardId = "b1";
  trashed.deletedAt = 5;
  Note elsewhere = sample_note("elsewhere", 38, 62);
  elsewhere.boardId = "b2";
  for (const Note& n : {hidden, trashed, elsewhere}) put(n);
  EXPECT_EQ(board_cascade_spot(core(), board, 240, 240), (Point{38, 62}));

  Note visible = sample_note("visible", 38, 62);
  visible.boardId = "b1";
  put(visible);
  EXPECT_EQ(board_cascade_spot(core(), board, 240, 240), (Point{68, 88}));

  // When the notes table can't be read, the store lookup acts as if the board had no notes and
  // returns the first spot.
  exec("DROP TABLE notes");  // unreadable: as if empty
  EXPECT_EQ(board_cascade_spot(core(), board, 240, 240), (Point{38, 62}));
}

// The board sits at (100, 50) with zoom 1.5, so a note at (40, 60) is seen at (100 + 40 * 1.5, 50
// + 60 * 1.5) = (160, 140), and its scale 2 shows as 3.
TEST_F(OnBoard, APinnedNoteIsSeenAtItsBoardsPlaceTimesTheZoom) {
  Board board = board_of(640, 440, 1.5);
  put(board);
  Note pinned = sample_note("n1", 40, 60);
  pinned.boardId = "b1";
  pinned.scale = 2;
  auto found = board_of_note(core(), pinned);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->board, board);
  EXPECT_EQ(found->screen, (Point{160, 140}));
  EXPECT_EQ(effective_note_scale(core(), pinned), 3);

  // A note with no board, with a board id that is not stored, or whose board can't be read keeps
  // its own scale unchanged.
  Note loose = sample_note("n2");
  loose.scale = 2;
  EXPECT_FALSE(board_of_note(core(), loose));
  EXPECT_EQ(effective_note_scale(core(), loose), 2);
  Note orphan = pinned;
  orphan.boardId = "gone";
  EXPECT_FALSE(board_of_note(core(), orphan));
  EXPECT_EQ(effective_note_scale(core(), orphan), 2);
  exec("DROP TABLE boards");  // unreadable: as if gone
  EXPECT_FALSE(board_of_note(core(), pinned));
  EXPECT_EQ(effective_note_scale(core(), pinned), 2);
}

// Out-of-range values are clamped into [0.5, 3]. NaN falls back to 1, and the infinities go to the
// nearer end.
TEST(LimitNoteScale, KeepsAScaleBetweenHalfAndThree) {
  const std::pair<double, double> rows[] = {{1, 1},   {0.4, 0.5},    {3.75, 3},
                                            {NAN, 1}, {INFINITY, 3}, {-INFINITY, 0.5}};
  for (const auto& [in, out] : rows) EXPECT_EQ(limit_note_scale(in), out) << in;
}

// Links are removed wherever the note is either end, on any board. "ab" starts at a and "ba" on b2
// ends at it, while "bc" does not touch a and stays.
TEST_F(OnBoard, ANotesStringsGoAtEitherEnd) {
  put_link("ab", "b1", "a", "b");
  put_link("ba", "b2", "b", "a");
  put_link("bc", "b1", "b", "c");
  delete_note_links(core(), "a");
  EXPECT_EQ(link_ids(), std::vector<std::string>{"bc"});
}

TEST_F(OnBoard, NotePinnedNamesTheBoardAndTheNote) {
  emit_note_pinned(app(), "b1", "n1");
  EXPECT_EQ(announcements(),
            (std::vector<Announcement>{{"note-pinned", R"({"boardId":"b1","noteId":"n1"})", {}}}));
}

}  // namespace
}  // namespace quova::testing
