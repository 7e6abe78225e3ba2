/*
 * Tests z85_encode, which turns each four-byte group into five characters and refuses any other
 * length, and the invoke key: its size, its alphabet, that it is new on each call, and that it
 * matches only in full.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/error.h"
#include "shell/invoke_key.h"

namespace quova {
namespace {

TEST(Z85, EncodesThePublishedTestVector) {
  const std::string bytes("\x86\x4F\xD2\x6F\xB5\x59\xF7\x5B", 8);
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EncodesEdgeValuesOfAGroup) {
  EXPECT_EQ(z85_encode(std::string(4, '\0')), "00000");
  EXPECT_EQ(z85_encode(std::string(4, '\xff')), "%nSc0");
  // Empty input has no groups and gives empty output without an error.
  EXPECT_EQ(z85_encode(""), "");
}

TEST(Z85, RefusesALengthThatIsNotAMultipleOfFour) {
  // Both shorter and longer lengths are refused, as long as the remainder modulo four is not zero.
  for (std::size_t n : {1u, 2u, 3u, 5u, 17u}) EXPECT_THROW(z85_encode(std::string(n, 'a')), Error) << n;
}

// Twenty characters are four groups of five, so 16 bytes are encoded. All 50 keys must differ.
TEST(InvokeKey, IsTwentyZ85CharactersAndFreshEachTime) {
  const std::string alphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string key = new_invoke_key();
    ASSERT_EQ(key.size(), 20u);
    EXPECT_EQ(key.find_first_not_of(alphabet), std::string::npos) << key;
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 50u);
}

// A key one character shorter, one character longer, or differing only in letter case must fail.
// An empty key never matches, not even itself.
TEST(InvokeKey, MatchesOnlyTheWholeKey) {
  const std::string key = "abcdefghij0123456789";
  EXPECT_TRUE(invoke_key_matches(key, key));
  EXPECT_FALSE(invoke_key_matches(key, "abcdefghij012345678"));
  EXPECT_FALSE(invoke_key_matches(key, "abcdefghij0123456789x"));
  EXPECT_FALSE(invoke_key_matches(key, "Abcdefghij0123456789"));
  EXPECT_FALSE(invoke_key_matches(key, ""));
  EXPECT_FALSE(invoke_key_matches("", ""));
}

}  // namespace
}  // namespace quova
