// What the dashboard's lists hold and in which order, through the page calls:
// live notes oldest first, the trash most recently trashed first, search
// results newest first and at most 200; records that tie on the time keep the
// order in which they were first saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "model/record_json.h"
#include "store/store.h"
#include "support/sample_records.h"
#include "support/test_app.h"

namespace quova {
namespace {

using support::TestApp;

struct Saved {
  const char* id;
  const char* plain;
  std::int64_t created;
  std::int64_t updated;
  std::optional<std::int64_t> deleted;
};

// Saved in this order, which is neither the order of the ids nor of any time.
const Saved kNotes[] = {
    {"tie-b", "Milk, two litres", 10, 50, std::nullopt},
    {"tie-a", "buttermilk", 10, 50, std::nullopt},
    {"newest", "MILK again", 5, 60, std::nullopt},
    {"oldest", "no dairy here", 1, 40, std::nullopt},
    {"upper-e", "CAF\xC3\x89 MILK", 30, 20, std::nullopt},  // "CAFÉ MILK"
    {"gone-late", "milk", 2, 90, 70},
    {"gone-early", "milk", 3, 95, 60},
    {"gone-tie-b", "milk", 4, 96, 70},
    {"gone-tie-a", "milk", 0, 97, 70},
};

class ListingOrderTest : public ::testing::Test {
 protected:
  ListingOrderTest() {
    t.shell.set_invoke_handler([this](Invocation call, Responder respond) {
      return invoke_handler(t.app, std::move(call), std::move(respond));
    });
  }

  void save_all() {
    for (const Saved& s : kNotes) {
      Note n = support::plain_note(s.id, s.created);
      n.plain = s.plain;
      n.updatedAt = s.updated;
      n.deletedAt = s.deleted;
      save_note(t.core(), n);
    }
  }

  std::vector<std::string> ids(const std::string& command, Json args = nullptr) {
    auto reply = t.shell.invoke("dashboard", command, std::move(args));
    EXPECT_TRUE(reply && reply->ok) << command << ": " << (reply ? reply->body : "no reply");
    std::vector<std::string> out;
    if (!reply || !reply->ok) return out;
    for (const Json& record : Json::parse(reply->body)) out.push_back(record.at("id").get<std::string>());
    return out;
  }

  TestApp t;
};

TEST_F(ListingOrderTest, EachListHoldsItsNotesInItsOrderWithTiesInTheOrderFirstSaved) {
  save_all();
  // A later save of a tied note keeps its place among the ties.
  Note again = load_note(t.core(), "tie-b");
  again.color = "pink";
  save_note(t.core(), again);

  const struct {
    const char* what;
    const char* command;
    Json args;
    std::vector<std::string> ids;
  } cases[] = {
      {"live notes, oldest first", "list_notes", nullptr, {"oldest", "newest", "tie-b", "tie-a", "upper-e"}},
      {"trash, last trashed first", "list_trash", nullptr, {"gone-late", "gone-tie-b", "gone-tie-a", "gone-early"}},
      {"search, newest first, no trash", "search_notes", Json{{"query", "milk"}},
       {"newest", "tie-b", "tie-a", "upper-e"}},
      {"search folds ASCII letters", "search_notes", Json{{"query", "mIlK, TWO"}}, {"tie-b"}},
      {"search keeps other letters apart", "search_notes", Json{{"query", "caf\xC3\xA9"}}, {}},
      {"search of the same letter", "search_notes", Json{{"query", "\xC3\x89 m"}}, {"upper-e"}},
      {"search that matches nothing", "search_notes", Json{{"query", "zebra"}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.command, c.args), c.ids) << c.what;
}

TEST_F(ListingOrderTest, SearchReturnsTheTwoHundredNewestMatchesInOrder) {
  // Every third note is a tie with the one before it, and every seventh is trashed.
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    Note n = support::plain_note("n" + std::to_string(i), 1000 + i);
    n.plain = i % 5 == 0 ? "other words" : "a shared word";
    n.updatedAt = 1000 + i - (i % 3 == 2 ? 1 : 0);
    if (i % 7 == 0) n.deletedAt = 5000;
    save_note(t.core(), n);
  }
  // Newest first; a tie keeps the note saved first ahead.
  std::vector<std::pair<std::int64_t, int>> matches;
  for (int i = 0; i < 300; ++i) {
    if (i % 5 == 0 || i % 7 == 0) continue;
    matches.emplace_back(-(1000 + i - (i % 3 == 2 ? 1 : 0)), i);
  }
  std::sort(matches.begin(), matches.end());
  for (std::size_t k = 0; k < 200; ++k) expected.push_back("n" + std::to_string(matches[k].second));

  EXPECT_EQ(ids("search_notes", Json{{"query", "SHARED"}}), expected);
}

}  // namespace
}  // namespace quova
