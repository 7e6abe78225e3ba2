#include "store/text_match.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"
#include "store_fixture.h"

namespace quova::testing {
namespace {

class TextMatch : public ::testing::Test {
 protected:
  TextMatch() : conn_(open_database(dir_.path() / "wobbin.db")) {}

  // holds_text(text, query) as SQL answers it; none for NULL.
  std::optional<std::int64_t> holds(const std::optional<std::string>& text,
                                    const std::optional<std::string>& query) {
    Statement stmt = conn_.prepare("SELECT holds_text(?1, ?2)");
    stmt.bind(1, text);
    stmt.bind(2, query);
    stmt.step();
    return stmt.optional_integer(0);
  }

  TempDir dir_;
  Connection conn_;
};

TEST_F(TextMatch, FindsTheQueryAnywhereWithAsciiLettersInEitherCase) {
  const struct {
    const char* text;
    const char* query;
    bool holds;
  } cases[] = {
      {"Buy MILK today", "milk", true},
      {"buy milk today", "MiLk", true},
      {"milk", "milk", true},
      {"skim", "milk", false},
      {"mil", "milk", false},            // the query is longer than the text
      {"aaab", "aab", true},             // a false start just before the match
      {"abab", "bab", true},
      {"the end", "END", true},          // at the very end
      {"anything", "", true},            // an empty query is in every text
      {"", "", true},
      {"", "a", false},
      {"50% off", "%", true},            // no wildcards: % and _ are themselves
      {"500 off", "5%", false},
      {"a_b", "_", true},
      {"axb", "a_b", false},
      {"CAF\xC3\x89", "caf\xC3\xA9", false},  // letters beyond ASCII keep their case
      {"CAF\xC3\x89", "caf\xC3\x89", true},
      {"[", "{", false},                 // bytes that differ from letters by the case bit
      {"@", "`", false},
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.text, c.query), c.holds ? 1 : 0) << c.text << " / " << c.query;
}

TEST_F(TextMatch, NullGivesNullAndTextsOfAnyLengthAnswer) {
  EXPECT_EQ(holds(std::nullopt, "a"), std::nullopt);
  EXPECT_EQ(holds("a", std::nullopt), std::nullopt);

  const std::string long_text = "A" + std::string(60000, 'w') + "Z";
  EXPECT_EQ(holds(long_text, std::string(60000, 'W') + "z"), 1);
  EXPECT_EQ(holds(long_text, "a" + std::string(60000, 'w') + "y"), 0);
  EXPECT_EQ(holds(std::string("nul\0inside", 10), std::string("l\0I", 3)), 1);
}

// The folded query is kept between rows; each row is still tested on its own.
TEST_F(TextMatch, OneStatementAnswersEveryRowForTheSameQuery) {
  conn_.execute_batch(
      "CREATE TABLE t (n INTEGER, text TEXT); "
      "INSERT INTO t VALUES (1, 'Milk'), (2, 'bread'), (3, 'MILKSHAKE'), (4, NULL), (5, 'buttermilk')");
  Statement stmt = conn_.prepare("SELECT n FROM t WHERE holds_text(text, ?1) ORDER BY n");
  stmt.bind(1, std::string_view("mILK"));
  std::vector<std::int64_t> found;
  while (stmt.step()) found.push_back(stmt.integer(0));
  EXPECT_EQ(found, (std::vector<std::int64_t>{1, 3, 5}));
}

}  // namespace
}  // namespace quova::testing
