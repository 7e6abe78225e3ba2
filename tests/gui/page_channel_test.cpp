/*
 * Tests PageChannel, which checks each raw page message against the invoke key, parses it, hands
 * the command to a shell function or the handler, and answers with one JSON reply text. The
 * fixture's handler records each Invocation and then answers, throws, stays silent or declines,
 * depending on the command name. That lets the table check both the reply and whether the message
 * got past the key and parse checks. Later tests cover reply_text, ascii_json and
 * bootstrap_script.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "core/error.h"
#include "shell/page_channel.h"
#include "support/nested_json.h"

namespace quova {
namespace {

// Twenty characters. The wrong-key case below differs only in the case of the last letter, and
// another case adds one character.
const std::string kKey = "0123456789abcdefghij";

std::string message(const Json& key, const std::string& cmd, std::optional<Json> args = std::nullopt) {
  Json m{{"key", key}, {"cmd", cmd}};
  // args is left out entirely unless given, so a message with no args field can be tested.
  if (args) m["args"] = *args;
  return m.dump();
}

struct ChannelFixture : ::testing::Test {
  PageChannel channel{kKey};
  std::vector<Invocation> seen;
  std::vector<std::string> answers;

  void SetUp() override {
    // Returning false means not handled, which the channel answers as not found. Returning true
    // without calling respond is the silent case.
    channel.set_handler([this](Invocation call, Responder respond) {
      seen.push_back(call);
      if (call.command == "get_settings") {
        respond(Reply::result(R"({"a":1})"));
        return true;
      }
      if (call.command == "failing") throw Error::wrap("loading", Error("note 7 not found"));
      if (call.command == "silent") return true;  // drops the responder unanswered
      return false;
    });
  }

  std::string send(const std::string& caller, const std::string& text) {
    answers.clear();
    // For these cases the reply callback must run exactly once before receive returns. An empty
    // string comes back when it did not, so the comparison fails instead of indexing an empty
    // vector.
    channel.receive(caller, text, [this](std::string reply) { answers.push_back(std::move(reply)); });
    EXPECT_EQ(answers.size(), 1u) << text;
    return answers.empty() ? "" : answers.front();
  }
};

TEST_F(ChannelFixture, AnswersEveryKindOfCallWithItsReplyText) {
  struct Case {
    const char* name;
    std::string text;
    std::string reply;
    bool reaches_handler;
  };
  // reaches_handler separates messages refused before dispatch from those the handler saw. Refused
  // messages have a bad key, fail to parse or are nested too deeply. An unknown command does reach
  // the handler, and its false return is then answered as not found.
  const std::vector<Case> cases = {
      {"ok result", message(kKey, "get_settings"), R"({"ok":{"a":1}})", true},
      {"unknown command", message(kKey, "get_setting"), R"({"error":"Command get_setting not found"})", true},
      {"body error carries its chain", message(kKey, "failing"),
       R"({"error":"loading: note 7 not found"})", true},
      {"unanswered call still answers", message(kKey, "silent"),
       R"({"error":"the call ended without an answer"})", true},
      {"wrong key", message("0123456789abcdefghiJ", "get_settings"), R"({"error":"invalid invoke key"})", false},
      {"key of another length", message(kKey + "x", "get_settings"), R"({"error":"invalid invoke key"})", false},
      {"key not a text", message(42, "get_settings"), R"({"error":"invalid invoke key"})", false},
      {"no key", R"({"cmd":"get_settings"})", R"({"error":"invalid invoke key"})", false},
      {"not JSON", "get_settings", R"({"error":"invalid call message"})", false},
      {"not an object", "[1,2]", R"({"error":"invalid call message"})", false},
      {"no command", Json{{"key", kKey}}.dump(), R"({"error":"invalid call message"})", false},
      {"arguments nested too deeply",
       R"({"key":")" + kKey + R"(","cmd":"get_settings","args":)" + support::nested_json(support::kCrushingDepth) + "}",
       R"({"error":"invalid call message"})", false},
      {"nested too deeply before the key",
       R"({"args":)" + support::nested_json(support::kCrushingDepth) + R"(,"key":")" + kKey + R"(","cmd":"x"})",
       R"({"error":"invalid call message"})", false},
  };
  for (const auto& c : cases) {
    seen.clear();
    EXPECT_EQ(send("note-1", c.text), c.reply) << c.name;
    EXPECT_EQ(seen.size(), c.reaches_handler ? 1u : 0u) << c.name;
  }
}

TEST_F(ChannelFixture, CallerComesFromTheViewNeverFromTheMessage) {
  // Caller fields inside the message are ignored; the invocation's caller is the label given to
  // receive.
  Json forged{{"key", kKey}, {"cmd", "get_settings"}, {"label", "dashboard"}, {"caller", "dashboard"}};
  send("note-42", forged.dump());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caller, "note-42");
}

TEST_F(ChannelFixture, ArgumentsPassUnchangedAndAbsentArgumentsAreNull) {
  send("dashboard", message(kKey, "get_settings", Json{{"id", "x"}, {"at", {1.5, 2}}}));
  send("dashboard", message(kKey, "get_settings"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].args, (Json{{"id", "x"}, {"at", {1.5, 2}}}));
  EXPECT_TRUE(seen[1].args.is_null());
}

TEST(PageChannel, WithoutAHandlerEveryCommandIsNotFound) {
  PageChannel channel(kKey);
  std::string reply;
  channel.receive("note-1", message(kKey, "get_settings"), [&](std::string r) { reply = r; });
  EXPECT_EQ(reply, R"({"error":"Command get_settings not found"})");
}

TEST(PageChannel, AnAsyncAnswerFromAnotherThreadArrivesOnceAndLaterAnswersAreDropped) {
  PageChannel channel(kKey);
  Responder kept;
  channel.set_handler([&](Invocation, Responder respond) {
    // This copy and the worker's copy both outlive receive, so no answer has been sent when it
    // returns.
    kept = respond;
    return true;
  });
  std::vector<std::string> answers;
  channel.receive("board-1", message(kKey, "new_board"), [&](std::string r) { answers.push_back(r); });
  EXPECT_TRUE(answers.empty());
  std::thread worker([kept] {
    kept(Reply::result("null"));
    kept(Reply::error("too late"));
  });
  worker.join();
  kept = nullptr;  // the last responder going away must not answer again
  // Only the first of the worker's two calls is delivered. The second call adds nothing, and
  // neither does dropping the last copy.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], R"({"ok":null})");
}

TEST(PageChannel, ShellFunctionsGetTheCallerAndNeverReachTheCommandHandler) {
  PageChannel channel(kKey);
  bool handler_called = false;
  channel.set_handler([&](Invocation, Responder) { return handler_called = true; });
  std::string function_caller;
  Json function_args;
  channel.add_shell_function("shell:focus", [&](const std::string& caller, const Json& args, Responder respond) {
    function_caller = caller;
    function_args = args;
    respond(Reply::result("null"));
  });
  std::string reply;
  channel.receive("note-9", message(kKey, "shell:focus", Json::object()), [&](std::string r) { reply = r; });
  EXPECT_EQ(reply, R"({"ok":null})");
  EXPECT_EQ(function_caller, "note-9");
  EXPECT_EQ(function_args, Json::object());
  // A shell: name with no registered function is answered as not found and is not passed on to the
  // command handler.
  channel.receive("note-9", message(kKey, "shell:format_disk"), [&](std::string r) { reply = r; });
  EXPECT_EQ(reply, R"({"error":"Command shell:format_disk not found"})");
  EXPECT_FALSE(handler_called);
}

TEST(ReplyText, ErrorTextsAreAlwaysValidJson) {
  std::string text = reply_text(Reply::error("bad \"quote\" \\ and \xff byte\n"));
  Json parsed = Json::parse(text);
  EXPECT_EQ(parsed["error"].get<std::string>().substr(0, 21), "bad \"quote\" \\ and \xef\xbf\xbd");
  EXPECT_EQ(reply_text(Reply::result("")), R"({"ok":null})");
}

TEST(ReplyText, WrapsAResultInItsOwnBuffer) {
  std::string body = R"([{"id":"a"}])";
  // Reserving puts the string in a heap buffer that the move carries over, with room left for the
  // wrapping. Equal data pointers then show that reply_text built its text in that same buffer.
  body.reserve(4096);
  const char* buffer = body.data();
  const std::string text = reply_text(Reply::result(std::move(body)));
  EXPECT_EQ(text, R"({"ok":[{"id":"a"}]})");
  EXPECT_EQ(text.data(), buffer);  // no copy of a megabyte list
}

TEST(AsciiJson, EscapesEveryCharacterBeyondAsciiAndKeepsTheValue) {
  struct Case {
    std::string text, ascii;
  };
  const Case cases[] = {
      {R"({"a":"plain"})", R"({"a":"plain"})"},
      {"{\"a\":\"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x93\x8c\"}", R"({"a":"caf\u00e9 \u2014 \ud83d\udccc"})"},
      // Not UTF-8: a lone continuation byte, a cut sequence, an overlong one, a surrogate.
      {"[\"\x80\",\"\xe2\x80\",\"\xc0\xaf\",\"\xed\xa0\x80\"]",
       R"(["\ufffd","\ufffd\ufffd","\ufffd\ufffd","\ufffd\ufffd\ufffd"])"},
  };
  for (const Case& c : cases) {
    const std::string ascii = ascii_json(c.text);
    EXPECT_EQ(ascii, c.ascii) << c.text;
    EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
  }
  // What a page reads is what was sent: a long list written in place as the
  // JSON library escapes it, whatever mix of letters its notes hold.
  Json list = Json::array();
  for (int i = 0; i < 2000; ++i)
    list.push_back({{"content", std::string(i % 7, 'x') + (i % 3 ? "naïve 📌 ünïcödé — ok" : "plain")}, {"n", i}});
  const std::string text = list.dump();
  // The third argument to dump asks the JSON library for ASCII-only output, so the two texts must
  // match byte for byte, not only as values.
  EXPECT_EQ(ascii_json(text), list.dump(-1, ' ', true));
  EXPECT_EQ(Json::parse(ascii_json(text)), list);
}

TEST(BootstrapScript, CarriesKeyAndLabelAsJsonWhateverTheyHold) {
  const std::string label = "note-\"</script><b>\\";
  std::string script = bootstrap_script(kKey, label);
  const std::string prefix = "window.__QUOVA__ = ";
  ASSERT_EQ(script.rfind(prefix, 0), 0u);
  ASSERT_EQ(script.back(), ';');
  // Drops the prefix and the final semicolon. What remains must parse back to exactly the key and
  // the label, with its quote, backslash and closing script tag.
  Json boot = Json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
  EXPECT_EQ(boot, (Json{{"key", kKey}, {"label", label}}));
}

}  // namespace
}  // namespace quova
