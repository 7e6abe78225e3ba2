/*
 * Tests WindowTable, which keeps one record per label, each stamped with its own id. add refuses a
 * label already held; forget and remove free it; adding the label again gives a new id. Every
 * update names both label and id, so news meant for an earlier window under the same label is
 * ignored. The table also tells a real move from a first placement or a resize, lets only one
 * window hold focus, and lists labels in the order they were added.
 */
#include <gtest/gtest.h>

#include "shell/window_table.h"

namespace quova {
namespace {

TEST(WindowTable, ALabelNamesOneWindowAtATime) {
  WindowTable table;
  auto first = table.add("note-1");
  ASSERT_TRUE(first);
  // A second add of a held label gives back no id.
  EXPECT_FALSE(table.add("note-1"));
  EXPECT_TRUE(table.has("note-1"));
  // forget gives back the id the label held.
  EXPECT_EQ(table.forget("note-1"), first);
  EXPECT_FALSE(table.has("note-1"));
  auto second = table.add("note-1");
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
}

TEST(WindowTable, NewsOfAClosedWindowDoesNotTouchItsSuccessor) {
  WindowTable table;
  auto old_id = *table.add("note-1");
  table.forget("note-1");
  auto new_id = *table.add("note-1");
  // Each call below carries the closed window's id. The record is left untouched and remove
  // reports false, so the new window's record still shows no placement, no focus and no handle.
  table.set_position("note-1", old_id, {50, 60});
  table.set_focused("note-1", old_id, true);
  table.set_handle("note-1", old_id, 0x42);
  EXPECT_FALSE(table.remove("note-1", old_id));
  auto record = table.find("note-1");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->id, new_id);
  EXPECT_FALSE(record->placed);
  EXPECT_FALSE(record->focused);
  EXPECT_FALSE(record->handle);
  EXPECT_TRUE(table.remove("note-1", new_id));
}

TEST(WindowTable, OnlyARealChangeOfPositionIsAMove) {
  WindowTable table;
  auto id = *table.add("board-1");
  // A preset position is stored but does not count as a placement: the next set_position is still
  // the first one.
  table.preset_position("board-1", id, {5, 5});
  EXPECT_EQ(table.find("board-1")->position, (PhysicalPoint{5, 5}));
  // set_position reports true only for a move, which needs an earlier placement and a different
  // point.
  EXPECT_FALSE(table.set_position("board-1", id, {10, 20}));  // first placement, wherever it lands
  EXPECT_FALSE(table.set_position("board-1", id, {10, 20}));  // a resize in place
  EXPECT_TRUE(table.set_position("board-1", id, {11, 20}));
  EXPECT_FALSE(table.set_position("board-1", id, {11, 20}));
  // Moving to 0,0 counts as a move, so the origin is not treated as unset.
  EXPECT_TRUE(table.set_position("board-1", id, {0, 0}));
  EXPECT_EQ(table.find("board-1")->position, (PhysicalPoint{0, 0}));
}

TEST(WindowTable, FocusIsHeldByOneWindowAndLabelsKeepTheirOrder) {
  WindowTable table;
  auto a = *table.add("note-a");
  auto b = *table.add("dashboard");
  auto c = *table.add("board-c");
  table.set_focused("note-a", a, true);
  // Focusing dashboard clears note-a's focus without a separate call.
  table.set_focused("dashboard", b, true);
  EXPECT_FALSE(table.find("note-a")->focused);
  EXPECT_TRUE(table.find("dashboard")->focused);
  table.set_focused("dashboard", b, false);
  EXPECT_FALSE(table.find("dashboard")->focused);
  table.remove("dashboard", b);
  // Labels keep the order they were added in; the removed one just drops out.
  EXPECT_EQ(table.labels(), (std::vector<std::string>{"note-a", "board-c"}));
  (void)c;
}

}  // namespace
}  // namespace quova
