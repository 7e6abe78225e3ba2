#include "shell/key_tally.h"

#include <gtest/gtest.h>

namespace quova {
namespace {

TEST(KeyTally, CountsEachPressOnceThoughAnUnusedOneComesThroughAgain) {
  KeyTally keys;
  keys.press(1000, 50);  // Shift, which the page does not use
  keys.press(1001, 12);  // '#'
  keys.press(1000, 50);  // Shift back from the page: the same press
  keys.press(1130, 26);  // 'e'
  keys.press(1250, 26);  // 'e' again: a new press
  EXPECT_EQ(keys.handed(), 4u);
}

TEST(KeyTally, AnUnusedPressComingBackBehindALongQueueIsStillTheSamePress) {
  KeyTally keys;
  keys.press(500, 50);
  for (std::uint32_t i = 0; i < 40; ++i) keys.press(600 + i * 100, 38);
  keys.press(500, 50);
  EXPECT_EQ(keys.handed(), 41u);
}

TEST(KeyTally, ANewDocumentHasSeenNoKey) {
  KeyTally keys;
  keys.press(10, 38);
  keys.press(20, 39);
  keys.restart();
  EXPECT_EQ(keys.handed(), 0u);
  keys.press(10, 38);  // however alike to a press before
  EXPECT_EQ(keys.handed(), 1u);
}

}  // namespace
}  // namespace quova
