/*
 * Exercises the page command dispatcher through a TestApp shell whose invoke handler is routed
 * into invoke_handler. Each test saves records straight into the store with save_note, then calls
 * commands as a page would and compares the reply bodies byte for byte. The tests cover unknown
 * names, argument errors, note lookup, the ordering of overlapping saves, literal and case-folded
 * search with its 200-result cap, and the trash and board listings.
 */
#include <gtest/gtest.h>

#include "commands/data_commands.h"
#include "commands/dispatcher.h"
#include "model/record_json.h"
#include "store/store.h"
#include "support/sample_records.h"
#include "support/test_app.h"

namespace quova {
namespace {

using support::TestApp;

// The time goes to plain_note as its second argument; the search tests rely on later saves getting
// larger times, since results come newest first.
Note sample_note(const std::string& id, const std::string& plain, std::int64_t updated) {
  Note n = support::plain_note(id, updated);
  n.plain = plain;
  return n;
}

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    // The handler's result goes back to the shell, so a name the dispatcher does not take is
    // answered by the shell itself with its "Command … not found" text.
    t.shell.set_invoke_handler([this](Invocation call, Responder respond) {
      return invoke_handler(t.app, std::move(call), std::move(respond));
    });
  }

  // If the shell never answers, the failure is recorded and an error reply stands in, so the
  // caller's checks on ok and body still run instead of reading an empty optional.
  Reply call(const std::string& command, Json args = Json::object(), const std::string& caller = "dashboard") {
    auto reply = t.shell.invoke(caller, command, std::move(args));
    EXPECT_TRUE(reply.has_value()) << command << " was never answered";
    return reply.value_or(Reply::error("<no answer>"));
  }

  TestApp t;
};

TEST_F(DispatcherTest, UnknownNamesAreLeftToTheShell) {
  // Prefixes, an extended name, case variants and a trailing space must all miss, so matching is
  // exact and case sensitive.
  for (std::string name : {"abc", "abcde", "get_not", "list_notes_and_boards_", "Get_note", "GET_NOTE", "get_note "}) {
    Reply r = call(name);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.body, "Command " + name + " not found");
  }
}

TEST_F(DispatcherTest, ArgumentFaultsUseTheFixedTexts) {
  struct Case {
    const char* command;
    Json args;
    const char* text;
  };
  // A missing key and null args give the same missing-key text, while a present but null id is a
  // type error that quotes the JSON type and value.
  const Case cases[] = {
      {"get_note", Json::object(), "invalid args `id` for command `get_note`: command get_note missing required key id"},
      {"get_note", Json{{"id", nullptr}}, "invalid args `id` for command `get_note`: invalid type: null, expected a string"},
      {"get_note", nullptr, "invalid args `id` for command `get_note`: command get_note missing required key id"},
      {"get_note", Json{{"id", 42}}, "invalid args `id` for command `get_note`: invalid type: integer `42`, expected a string"},
      {"search_notes", Json{{"query", true}},
       "invalid args `query` for command `search_notes`: invalid type: boolean `true`, expected a string"},
  };
  for (const auto& c : cases) {
    Reply r = call(c.command, c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, c.text) << c.command << " " << c.args.dump();
  }
}

TEST_F(DispatcherTest, GetNoteAnswersTheRecordOrNotFound) {
  Note n = sample_note("n1", "hello", 5);
  save_note(t.core(), n);
  // Unknown extra keys are ignored, and a found note comes back as the compact JSON of
  // note_to_json.
  Reply ok = call("get_note", {{"id", "n1"}, {"extra", "ignored"}});
  ASSERT_TRUE(ok.ok) << ok.body;
  EXPECT_EQ(ok.body, to_compact(note_to_json(n)));

  Reply missing = call("get_note", {{"id", "nope"}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.body, "note nope not found");
}

// A page sends its next save before the last one has come back; the workers
// may run them in any order, but the note must end with the newer writing.
TEST_F(DispatcherTest, SavesOfOneNoteRunInTheOrderTheyCameHoweverTheWorkersPickThem) {
  save_note(t.core(), sample_note("n1", "", 5));
  save_note(t.core(), sample_note("n2", "", 5));
  // With newest-first workers, a job queued later can run before an earlier one, so ordering has
  // to come from the dispatcher and not from the pool.
  t.shell.run_workers_newest_first(true);
  std::vector<std::string> answered;
  auto send = [&](const std::string& id, const std::string& plain) {
    // Each save carries its own "note-<id>" caller, and its reply records the text written, or the
    // error body on failure.
    invoke_handler(t.app, Invocation{"update_note", {{"id", id}, {"patch", {{"plain", plain}}}}, "note-" + id},
                   [&answered, plain](Reply reply) { answered.push_back(reply.ok ? plain : reply.body); });
  };
  send("n1", "older");
  send("n2", "other note");
  send("n1", "newer");
  // Nothing runs until drain. Here the n2 save finishes first even though it was sent second,
  // while n1's two saves keep their send order.
  t.shell.drain();
  EXPECT_EQ(load_note(t.core(), "n1").plain, "newer");
  EXPECT_EQ(load_note(t.core(), "n2").plain, "other note");
  // n2 was not held back behind n1's saves.
  EXPECT_EQ(answered, (std::vector<std::string>{"other note", "older", "newer"}));
}

TEST_F(DispatcherTest, ErrorTextsKeepEveryByteOfWhatTheyQuote) {
  using namespace std::string_literals;
  // The id holds an embedded NUL, and the expected texts are built as std::string, so a reply cut
  // short at the NUL would fail.
  const std::string id = "a\0b"s;
  const struct {
    const char* command;
    Json args;
    std::string text;
  } cases[] = {
      {"get_note", Json{{"id", id}}, "note " + id + " not found"},
      {"touch_note", Json{{"id", id}}, "note " + id + " not found"},
      {"set_note_collapsed", Json{{"id", id}, {"collapsed", true}}, "note " + id + " not found"},
      {"update_note", Json{{"id", "n"}, {"patch", {{"layer", id}}}},
       "invalid args `patch` for command `update_note`: unknown variant `" + id +
           "`, expected one of `wallpaper`, `normal`, `top`"},
  };
  for (const auto& c : cases) {
    Reply r = call(c.command, c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, c.text) << c.command;
  }
}

TEST_F(DispatcherTest, SearchTakesWildcardCharactersLiterally) {
  // Each pair is built so that a wildcard read as a pattern would also match the neighbour: "%"
  // would match everything, "_" would match "axb", and "\\" would match "c:dir".
  save_note(t.core(), sample_note("pct", "50% off", 1));
  save_note(t.core(), sample_note("five", "500 off", 2));
  save_note(t.core(), sample_note("under", "a_b", 3));
  save_note(t.core(), sample_note("axb", "axb", 4));
  save_note(t.core(), sample_note("slash", "c:\\dir", 5));
  save_note(t.core(), sample_note("plain", "c:dir", 6));
  // A trashed note that also contains "50%" must stay out of the "%" results and out of the
  // empty-query count of 6.
  Note trashed = sample_note("gone", "50% off too", 7);
  trashed.deletedAt = 8;
  save_note(t.core(), trashed);

  auto ids = [&](const std::string& query) {
    std::vector<std::string> out;
    for (const auto& n : data_commands::search_live_notes(t.core(), query)) out.push_back(n.id);
    return out;
  };
  EXPECT_EQ(ids("%"), std::vector<std::string>{"pct"});
  EXPECT_EQ(ids("_"), std::vector<std::string>{"under"});
  EXPECT_EQ(ids("\\"), std::vector<std::string>{"slash"});
  EXPECT_EQ(ids("OFF"), (std::vector<std::string>{"five", "pct"}));  // ASCII case ignored, newest first
  EXPECT_EQ(ids("").size(), 6u);                                      // every live note
}

TEST_F(DispatcherTest, SearchTakesAQueryOfAnyLength) {
  // The cases are an exact inner run, a case-folded match of the whole text from "a" to "z", a
  // query longer than any note, and 30000 '%' characters.
  const std::string words(60000, 'w');
  save_note(t.core(), sample_note("long", "A" + words + "Z", 1));
  save_note(t.core(), sample_note("short", "www", 2));
  const struct {
    std::string query;
    const char* found;
  } cases[] = {
      {words, R"(["long"])"},
      {"a" + words + "z", R"(["long"])"},
      {words + words, "[]"},
      {std::string(30000, '%'), "[]"},  // twice as long once escaped for a pattern
  };
  for (const auto& c : cases) {
    Reply r = call("search_notes", {{"query", c.query}});
    // Only the first 200 characters are printed, so a failure message does not dump a
    // 60000-character body.
    ASSERT_TRUE(r.ok) << r.body.substr(0, 200);
    Json ids = Json::array();
    for (const Json& note : Json::parse(r.body)) ids.push_back(note["id"]);
    EXPECT_EQ(ids.dump(), c.found) << c.query.size();
  }
}

TEST_F(DispatcherTest, SearchReturnsAtMostTwoHundred) {
  // 205 notes all match the query, and the reply stops at 200.
  for (int i = 0; i < 205; ++i) save_note(t.core(), sample_note("n" + std::to_string(i), "same", i));
  Reply r = call("search_notes", {{"query", "same"}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Json::parse(r.body).size(), 200u);
}

TEST_F(DispatcherTest, TrashAndBoardNotesListsInTheirOrder) {
  // The trash orders by deletedAt, largest first, so b (20) comes before a (10), and the live note
  // is left out.
  Note a = sample_note("a", "", 1), b = sample_note("b", "", 2), live = sample_note("live", "", 3);
  a.deletedAt = 10;
  b.deletedAt = 20;
  for (auto* n : {&a, &b, &live}) save_note(t.core(), *n);
  Json trash = Json::parse(call("list_trash").body);
  ASSERT_EQ(trash.size(), 2u);
  EXPECT_EQ(trash[0]["id"], "b");
  EXPECT_EQ(trash[1]["id"], "a");

  // An unknown board gives an empty array rather than an error.
  EXPECT_EQ(call("board_notes", {{"id", "no-such-board"}}).body, "[]");
}

}  // namespace
}  // namespace quova
