// The pure rules of board sizes and places: the strip, resizing, tidy rows,
// the fold frames, recentring on a desktop, rescaling a note between surfaces,
// and what a damaged row gives.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "boards/board_desktops.h"
#include "boards/board_fold.h"
#include "boards/board_layout.h"
#include "boards/board_window.h"
#include "notes/note_pins.h"
#include "support/sample_records.h"

namespace quova {
namespace {

// Damaged values fed to the size and place functions in the tests below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Only width, height and zoom vary; every other field comes from the sample board.
Board board_of(double w, double h, double zoom) {
  Board b = support::plain_board("b1");
  b.w = w;
  b.h = h;
  b.zoom = zoom;
  return b;
}

TEST(BoardWindowSize, TheStripIsAsWideAsItsNameInCodePoints) {
  struct Row {
    const char* name;
    double want;
  };
  // A collapsed strip is 46 high and 8 per code point wider than 136, held between 200 and 440.
  // The accented name has thirteen code points, giving 104 + 136 = 240, so bytes are not what is
  // counted.
  const Row rows[] = {
      {"Plans", 200},                                           // 176, raised to 200
      {"Ten chars!", 216},                                      // 8 x 10 + 136
      {"\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris \xE2\x98\x80", 240},  // 13 code points, 18 bytes
      {"a name of thirty-eight characters long", 440},
      {"a name far longer than any strip would ever show", 440},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Board b = board_of(640, 440, 1);
    b.name = row.name;
    b.collapsed = true;
    EXPECT_EQ(board_window_size(b), (Size{row.want, 46}));
    b.collapsed = false;
    // Expanding gives back the stored width and height unchanged, whatever the name.
    EXPECT_EQ(board_window_size(b), (Size{640, 440}));
  }
}

TEST(BoardPageAddress, AnIdCannotAddQueryKeys) {
  EXPECT_EQ(board_page_address("b-1_x.y~z"), "board.html?id=b-1_x.y~z");
  // Reserved characters are percent-encoded, while hyphen, underscore, dot and tilde pass through
  // as they are.
  EXPECT_EQ(board_page_address("a&b=c#d"), "board.html?id=a%26b%3Dc%23d");
}

TEST(BoardRows, ADamagedRowNeverGivesNaNOrInfinity) {
  const double bad[] = {0, -2, kNaN, kInf};
  for (double value : bad) {
    SCOPED_TRACE(value);
    Board zoom_bad = board_of(640, 440, value);
    Board size_bad = board_of(value, value, 1);
    // With a bad zoom the note is held at the 14 margin from the top left.
    EXPECT_EQ(clamp_on_board(zoom_bad, -50, -50, 240, 240), (Point{14, 14}));
    EXPECT_EQ(board_window_size(size_bad), (Size{320, 240}));
    // A bad size falls back to a 320 by 240 frame, so a 100 note at 500 is pulled back to 320 −
    // 100 − 14 = 206 and 240 − 100 − 14 = 126.
    EXPECT_EQ(clamp_on_board(size_bad, 500, 500, 100, 100), (Point{206, 126}));
    // A bad source zoom leaves the note's scale at 1.
    EXPECT_EQ(rescaled_note(1, value, 1), 1);
    for (bool proportional : {true, false}) {
      BoardSize s = resized_board(size_bad, 700, 500, proportional);
      EXPECT_TRUE(std::isfinite(s.w) && std::isfinite(s.h) && std::isfinite(s.zoom));
      s = resized_board(zoom_bad, 700, 500, proportional);
      EXPECT_TRUE(std::isfinite(s.w) && std::isfinite(s.h) && std::isfinite(s.zoom));
    }
    // Tidying a board with a bad zoom still gives finite spots for every note.
    for (const Point& p : tidy_spots(zoom_bad, {{240, 240}, {240, 240}, {240, 240}}))
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  // A place that is not a number loses to the frame instead of being stored.
  EXPECT_EQ(clamp_on_board(board_of(640, 440, 1), kNaN, kNaN, 240, 240), (Point{14, 14}));
}

TEST(ResizedBoard, ProportionalKeepsTheAspectAndTheZoomLimitBeatsTheMinimum) {
  struct Row {
    const char* what;
    double zoom, w, h;
    bool proportional;
    BoardSize want;
  };
  // Proportional rows scale width, height and zoom by one factor. At zoom 1 a 100 by 100 request
  // hits the 240 height minimum, so the factor is 240/440; at zoom 2.9 the factor stops at 3/2.9.
  const Row rows[] = {
      {"grows", 1, 800, 440, true, {720, 495, 1.125}},
      {"shrinks to the minimum height", 1, 100, 100, true, {640 * 240 / 440.0, 240, 240 / 440.0}},
      {"the zoom stops at 3", 2.9, 1280, 880, true, {640 * 3 / 2.9, 440 * 3 / 2.9, 3}},
      {"the zoom stops at 0.3", 0.31, 100, 100, true,
       {640 * 0.3 / 0.31, 440 * 0.3 / 0.31, 0.3}},
      {"a request that is not a number keeps the minimum", 1, kNaN, kNaN, true,
       {640 * 240 / 440.0, 240, 240 / 440.0}},
      {"free: only room is added", 1, 200, 900, false, {320, 900, 1}},
      {"free: the zoom stays", 1.5, 1000, 100, false, {1000, 240, 1.5}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Free resizing keeps the zoom and only raises the size to at least 320 by 240, so 200 by 900
    // becomes 320 by 900.
    const Board b = board_of(640, 440, row.zoom);
    const BoardSize got = resized_board(b, row.w, row.h, row.proportional);
    EXPECT_NEAR(got.w, row.want.w, 1e-9);
    EXPECT_NEAR(got.h, row.want.h, 1e-9);
    EXPECT_NEAR(got.zoom, row.want.zoom, 1e-12);
    if (row.proportional) {
      // The content keeps its size in board units.
      EXPECT_NEAR(got.w / got.zoom, 640 / row.zoom, 1e-9);
      EXPECT_NEAR(got.h / got.zoom, 440 / row.zoom, 1e-9);
    }
  }
}

TEST(ResizedBoard, TheZoomLimitWinsOverTheMinimumSize) {
  // A small board at the largest zoom cannot grow to the minimum size.
  const BoardSize got = resized_board(board_of(300, 200, 3), 100, 100, true);
  // Reaching 240 high would need a factor of 1.2 and so a zoom of 3.6, above the limit of 3, so
  // the board keeps 300 by 200.
  EXPECT_EQ(got, (BoardSize{300, 200, 3}));
}

TEST(TidySpots, RowsRunLeftToRightAndWrapAtTheRightEdge) {
  struct Row {
    const char* what;
    double w, zoom;
    std::vector<Size> sizes;
    std::vector<Point> want;
  };
  // Notes start at 36, 66 and are spaced 22 apart, so a second 240 square sits at 36 + 240 + 22 =
  // 298. A note that does not fit starts a row 22 below the tallest note above it, for example 66
  // + 300 + 22 = 388.
  const Row rows[] = {
      {"three squares", 640, 1, {{240, 240}, {240, 240}, {240, 240}}, {{36, 66}, {298, 66}, {36, 328}}},
      {"the row is as high as its tallest note", 640, 1, {{100, 50}, {100, 300}, {500, 10}},
       {{36, 66}, {158, 66}, {36, 388}}},
      {"a note wider than the inside starts at the left", 300, 1, {{400, 100}, {400, 100}},
       {{36, 66}, {36, 188}}},
      {"zoom 2 has a thinner margin in board units", 640, 2, {{100, 100}, {100, 100}}, {{29, 59}, {151, 59}}},
      {"nothing to place", 640, 1, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(tidy_spots(board_of(row.w, 440, row.zoom), row.sizes), row.want);
  }
}

TEST(FoldFrames, FifteenEasedStepsEndingExactlyAtTheTarget) {
  const Size from{640.1, 440.3}, to{200, 46};
  const auto frames = fold_frames(from, to, kFoldSeconds);
  ASSERT_EQ(frames.size(), 15u);
  EXPECT_EQ(frames.back(), to);
  // Smoothstep: slow, fast, slow; always between the two sizes.
  const double first_step = from.w - frames[0].w;
  const double middle_step = frames[7].w - frames[8].w;
  const double last_step = frames[13].w - frames[14].w;
  EXPECT_LT(first_step, middle_step);
  EXPECT_LT(last_step, middle_step);
  for (const Size& s : frames) {
    EXPECT_LE(s.w, from.w);
    EXPECT_GE(s.w, to.w);
  }
  // The first frame is the smoothstep t²(3 − 2t) at t = 1/15, so the starting size itself is not
  // among the frames.
  EXPECT_NEAR(frames[0].w, from.w + (to.w - from.w) * (1.0 / 225) * (3 - 2.0 / 15), 1e-9);
}

TEST(FoldFrames, ADurationTooShortForTwoFramesGivesOne) {
  for (double seconds : {0.0, 0.02, -1.0, kNaN}) {
    SCOPED_TRACE(seconds);
    // Zero, negative, NaN and 0.02 seconds all give just the target size.
    EXPECT_EQ(fold_frames({640, 440}, {200, 46}, seconds), (std::vector<Size>{{200, 46}}));
  }
}

TEST(BoardSpotInArea, OnlyABoardWhoseCentreIsOutsideIsRecentred) {
  const WorkArea area{0, 0, 1920, 1040};
  // The board at x 2000 has its centre at 2320, outside the area, so it moves; at 1500 its centre
  // at 1820 is inside, so it stays even though it overhangs the edge.
  EXPECT_EQ(board_spot_in_area({2000, 100}, {640, 440}, area), (Point{640, 200}));
  EXPECT_EQ(board_spot_in_area({1500, 100}, {640, 440}, area), (Point{1500, 100}));
  // A board larger than the area goes to the area's origin.
  EXPECT_EQ(board_spot_in_area({5000, 5000}, {2000, 1200}, area), (Point{0, 0}));
}

TEST(RescaledNote, KeepsTheSizeOnTheScreenWithinHalfAndThree) {
  struct Row {
    const char* what;
    double scale, from, to, want;
  };
  // The result is scale × from ÷ to, held between 0.5 and 3: 1 × 1 ÷ 0.3 is about 3.33 and becomes
  // 3, and 0.5 × 0.8 is 0.4 and becomes 0.5.
  const Row rows[] = {
      {"desktop to zoom 2", 1, 1, 2, 0.5},
      {"desktop to zoom 0.3", 1, 1, 0.3, 3},
      {"off a zoom 1.5 board", 2, 1.5, 1, 3},
      {"off a zoom 0.8 board", 0.5, 0.8, 1, 0.5},
      {"between boards", 1, 2, 1.6, 1.25},
      {"a scale that is not a number", kNaN, 1, 2, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_NEAR(rescaled_note(row.scale, row.from, row.to), row.want, 1e-12);
  }
}

}  // namespace
}  // namespace quova
