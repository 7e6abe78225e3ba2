/*
 * Tests the geometry behind note windows as plain functions: window size from shape, scale and
 * fold, the margin added by the effects setting, which labels name note and board windows, how the
 * page address is built, and how a point or a piece of paper is matched to a monitor's work area
 * and pushed back onto it. The Screen fixture repeats the monitor and cursor checks through a
 * TestApp, whose fake screen reports physical monitors and a physical cursor that the code turns
 * into logical points. Most tests are tables of cases with worked expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "notes/note_window_options.h"
#include "notes/note_windows.h"
#include "support/test_app.h"

namespace quova {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a note with only shape, scale and fold set; every other field keeps its default.
Note note_shaped(std::string shape, double scale, bool collapsed) {
  Note n;
  n.shape = std::move(shape);
  n.scale = scale;
  n.collapsed = collapsed;
  return n;
}

struct SizeCase {
  std::string shape;
  double scale;
  bool collapsed;
  Size expected;
};

// The bases are 240 x 240 for square, 336 x 200 for wide and 200 x 300 for tall, times the scale,
// so wide at 0.5 is 168 x 100. When folded the factor is 0.4 instead, so wide gives 134.4 x 80.
// Any other string, including a known shape in other letter cases, is sized as square.
TEST(NoteWindowSize, IsTheShapesBaseTimesScaleOrTheFoldFactor) {
  const SizeCase cases[] = {
      {"square", 1, false, {240, 240}},
      {"wide", 1, false, {336, 200}},
      {"tall", 1, false, {200, 300}},
      {"square", 1.5, false, {360, 360}},
      {"wide", 0.5, false, {168, 100}},
      {"square", 2, true, {96, 96}},  // folded: 0.4 whatever the scale
      {"wide", 3, true, {134.4, 80}},
      {"tall", 0.5, true, {80, 120}},
      {"Wide", 1, false, {240, 240}},  // compared exactly
      {"TALL", 2, false, {480, 480}},
      {"", 1, false, {240, 240}},
      {"hexagon", 1, true, {96, 96}},
  };
  for (const auto& c : cases) {
    Size got = note_window_size(note_shaped(c.shape, c.scale, c.collapsed));
    EXPECT_DOUBLE_EQ(got.w, c.expected.w) << c.shape << " x" << c.scale << (c.collapsed ? " folded" : "");
    EXPECT_DOUBLE_EQ(got.h, c.expected.h) << c.shape << " x" << c.scale << (c.collapsed ? " folded" : "");
  }
}

TEST(NoteMargin, LeavesRoomForEffectsOnly) {
  Settings s;
  s.effects = true;
  EXPECT_EQ(note_margin(s), 22);
  s.effects = false;
  EXPECT_EQ(note_margin(s), 0);
}

// Only the lowercase prefixes note- and board- at the very start count, even with nothing after
// them.
TEST(WindowLabels, NoteAndBoardPrefixesAreTestedExactly) {
  const std::pair<std::string, bool> cases[] = {
      {"note-", true},        {"note-1f2e", true},  {"board-", true},    {"board-42", true},
      {"note", false},        {"board", false},     {"Note-1f2e", false}, {"BOARD-1", false},
      {"dashboard", false},   {"notes-1", false},   {"boar-1", false},   {"", false},
      {" note-1", false},
  };
  for (const auto& [label, expected] : cases) EXPECT_EQ(is_note_or_board_label(label), expected) << label;
  EXPECT_EQ(note_label("abc"), "note-abc");
}

// In the expected addresses the id is percent-encoded, with each byte of a non-ASCII character
// encoded on its own. The m and enter values follow as given, and enter appears even when it is
// empty.
TEST(NotePageAddress, CarriesIdMarginAndEntryWithTheIdEncoded) {
  struct Case {
    std::string id;
    double margin;
    std::string enter;
    std::string expected;
  } cases[] = {
      {"0b7c1f0e-9d2a-4c1b-8e3f-5a6b7c8d9e0f", 22, "slap",
       "note.html?id=0b7c1f0e-9d2a-4c1b-8e3f-5a6b7c8d9e0f&m=22&enter=slap"},
      {"abc", 0, "", "note.html?id=abc&m=0&enter="},
      {"abc", 22, "lift", "note.html?id=abc&m=22&enter=lift"},
      // An id from a restored file must not be able to add keys or end the address.
      {"x&m=0#y", 22, "", "note.html?id=x%26m%3D0%23y&m=22&enter="},
      {"a b+c/\xC3\xBC", 0, "", "note.html?id=a%20b%2Bc%2F%C3%BC&m=0&enter="},
  };
  for (const auto& c : cases) EXPECT_EQ(note_page_address(c.id, c.margin, c.enter), c.expected) << c.id;
}

// One 1920 x 1080 monitor with a 40 px panel, and one to its left.
const std::vector<WorkArea> kTwoMonitors = {{0, 0, 1920, 1040}, {-1280, 0, 1280, 1024}};

// The point -0.5, 500 falls in the left area, which spans x from -1280 up to but not including 0.
// The point 1920, 10 lies just past the first area and in no other, so the first area is returned
// as the fallback. An empty list gives no area.
TEST(MonitorAt, FindsTheAreaHoldingThePointElseTheFirst) {
  const std::pair<Point, WorkArea> cases[] = {
      {{0, 0}, kTwoMonitors[0]},
      {{1919.5, 1039.5}, kTwoMonitors[0]},
      {{-1280, 0}, kTwoMonitors[1]},  // left and top edges belong to the area
      {{-0.5, 500}, kTwoMonitors[1]},
      {{-1280, 1024}, kTwoMonitors[0]},  // bottom edge does not: fallback
      {{1920, 10}, kTwoMonitors[0]},
      {{5000, 5000}, kTwoMonitors[0]},
      {{kNaN, 10}, kTwoMonitors[0]},
  };
  for (const auto& [p, expected] : cases) {
    auto got = monitor_at(kTwoMonitors, p);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, expected) << p.x << "," << p.y;
  }
  EXPECT_FALSE(monitor_at(std::vector<WorkArea>{}, Point{10, 10}).has_value());
}

struct KeepCase {
  const char* what;
  Point paper;
  Size size;
  Point expected;
};

// The first area is used unless noted. A paper at 1800 goes to 1920 - 240 = 1680, and one at y
// 1000 goes to 1040 - 240 = 800. Off every area, or with x or y not a number, it is centred at
// (1920 - 240) / 2 = 840 and a third of the free height down, 800 / 3. On the left area, -100, 900
// goes to -240, 784. Paper larger than the area is set at its left or top edge.
TEST(KeepOnScreen, PushesThePaperInsideTheAreaUnderItsTopStrip) {
  const KeepCase cases[] = {
      {"inside stays", {100, 100}, {240, 240}, {100, 100}},
      {"over the right edge", {1800, 100}, {240, 240}, {1680, 100}},
      {"under the panel", {100, 1000}, {240, 240}, {100, 800}},
      {"probe 5 px inside the left edge", {-35, 100}, {240, 240}, {0, 100}},
      {"probe off every area: centred, a third down", {-45 - 1280, 100}, {240, 240}, {840, 800.0 / 3}},
      {"far right of a single monitor", {5000, 100}, {240, 240}, {840, 800.0 / 3}},
      {"small paper probes at its own width", {1885, 100}, {30, 30}, {1885, 100}},
      {"over the second monitor's right edge", {-100, 900}, {240, 240}, {-240, 784}},
      {"wider than the area: left edge wins", {100, 100}, {2000, 240}, {0, 100}},
      {"wider and off screen: left edge wins", {9000, 100}, {2000, 240}, {0, 800.0 / 3}},
      {"taller than the area: top edge wins", {100, 50}, {240, 1500}, {100, 0}},
      {"x not a number", {kNaN, 100}, {240, 240}, {840, 800.0 / 3}},
      {"y not a number", {100, kNaN}, {240, 240}, {840, 800.0 / 3}},
      {"width not a number", {100, 100}, {kNaN, 240}, {100, 100}},
      {"width not a number, off screen", {9000, 100}, {kNaN, 240}, {0, 800.0 / 3}},
  };
  for (const auto& c : cases) {
    Point got = keep_on_screen(kTwoMonitors, c.paper, c.size);
    EXPECT_DOUBLE_EQ(got.x, c.expected.x) << c.what;
    EXPECT_DOUBLE_EQ(got.y, c.expected.y) << c.what;
  }
}

TEST(KeepOnScreen, LeavesThePositionWithoutMonitors) {
  Point got = keep_on_screen(std::vector<WorkArea>{}, {5000, -30}, {240, 240});
  EXPECT_EQ(got, (Point{5000, -30}));
}

struct Screen : ::testing::Test {
  support::TestApp t{false};
  // A 2x monitor (3840 x 2160 physical, 80 px panel) and a 1x one to its right.
  void two_monitors() {
    t.screen.set_monitors(std::vector<Monitor>{
        Monitor{"hidpi", {0, 0, 3840, 2160}, {0, 0, 3840, 2080}, 2.0},
        Monitor{"plain", {3840, 0, 1920, 1080}, {3840, 0, 1920, 1040}, 1.0},
    });
  }
};

// Sizes are divided by each monitor's scale, so 3840 x 2080 at 2x becomes 1920 x 1040, while the
// plain monitor keeps its 3840 origin. With no monitor list there are no areas, no area is found,
// and keep_on_screen leaves the point as it is.
TEST_F(Screen, WorkAreasAreLogicalByEachMonitorsScale) {
  two_monitors();
  EXPECT_EQ(monitor_work_areas(t.app), (std::vector<WorkArea>{{0, 0, 1920, 1040}, {3840, 0, 1920, 1040}}));
  EXPECT_EQ(monitor_at(t.app, {3900, 10}), (WorkArea{3840, 0, 1920, 1040}));
  t.screen.set_monitors(std::nullopt);
  EXPECT_TRUE(monitor_work_areas(t.app).empty());
  EXPECT_FALSE(monitor_at(t.app, {10, 10}).has_value());
  EXPECT_EQ(keep_on_screen(t.app, {5000, 5000}, {240, 240}), (Point{5000, 5000}));
}

// Physical 1000, 500 is on the 2x monitor and becomes 500, 250, while 4000, 100 is on the 1x
// monitor and stays. With no monitor list the cursor is passed through unchanged.
TEST_F(Screen, CursorIsDividedByTheScaleOfTheMonitorWhoseBoundsHoldIt) {
  two_monitors();
  const std::pair<std::pair<double, double>, Point> cases[] = {
      {{1000, 500}, {500, 250}},
      {{1000, 2150}, {500, 1075}},  // on the panel: bounds, not work area, decide
      {{4000, 100}, {4000, 100}},
      {{-50, -50}, {-50, -50}},  // on no monitor: scale 1
  };
  for (const auto& [physical, expected] : cases) {
    t.screen.set_cursor(physical);
    EXPECT_EQ(cursor_position(t.app), expected) << physical.first << "," << physical.second;
  }
  t.screen.set_monitors(std::nullopt);
  t.screen.set_cursor(std::pair{1000.0, 500.0});
  EXPECT_EQ(cursor_position(t.app), (Point{1000, 500}));
}

// When no cursor position can be read, the fixed point 200, 200 is used.
TEST_F(Screen, CursorFallsBackWhenItCannotBeHad) {
  two_monitors();
  t.screen.set_cursor(std::nullopt);
  EXPECT_EQ(cursor_position(t.app), (Point{200, 200}));
}

// Any name other than the listed ones, including a listed name in another letter case, gets
// canary's colour.
TEST(PaperBackground, EveryPaperColourAndCanaryForTheRest) {
  const std::pair<std::string, Rgba> cases[] = {
      {"sky", {0x9F, 0xD6, 0xF9, 255}},      {"pink", {0xFF, 0x9E, 0xCF, 255}},
      {"mint", {0xB6, 0xF0, 0xB1, 255}},     {"kraft", {0xD9, 0xBC, 0x8C, 255}},
      {"white", {0xFB, 0xFA, 0xF5, 255}},    {"lavender", {0xD5, 0xBD, 0xF5, 255}},
      {"tangerine", {0xFF, 0xC2, 0x74, 255}}, {"canary", {0xFD, 0xF3, 0x8A, 255}},
      {"Sky", {0xFD, 0xF3, 0x8A, 255}},      {"", {0xFD, 0xF3, 0x8A, 255}},
  };
  for (const auto& [color, rgba] : cases) EXPECT_EQ(paper_background(color), rgba) << color;
}

}  // namespace
}  // namespace quova
