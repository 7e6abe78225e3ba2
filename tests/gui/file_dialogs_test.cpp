/*
 * Tests that the dialog commands which add_dialog_functions puts on a PageChannel hand their
 * requests to a FakeShell and answer in JSON. Each case sends a command through the channel as a
 * keyed JSON message, takes the reply from the callback, and then checks the requests that the
 * fake shell recorded. One test follows good requests through to the recorded FileDialogRequest
 * values. The other checks that faulty arguments are refused with an error reply.
 */
#include <gtest/gtest.h>

#include "shell/fake_shell.h"
#include "shell/file_dialogs.h"

namespace quova {
namespace {

const std::string kChannelKey = "0123456789abcdefghij";

struct FileDialogs : ::testing::Test {
  FakeShell shell;
  PageChannel channel{kChannelKey};

  void SetUp() override { add_dialog_functions(channel, shell); }

  // Wraps the command as {"key","cmd","args"} from the "dashboard" page. The reply is read as soon
  // as receive returns, so these tests count on the callback running inside receive; otherwise the
  // reply would be an empty string.
  std::string send(const std::string& cmd, const Json& args) {
    std::string reply;
    channel.receive("dashboard", Json{{"key", kChannelKey}, {"cmd", cmd}, {"args", args}}.dump(),
                    [&](std::string text) { reply = std::move(text); });
    return reply;
  }
};

TEST_F(FileDialogs, HandTheRequestToTheShellAndAnswerThePathOrNull) {
  // Only one answer is queued: the save dialog gets this path, and the two open dialogs after it
  // answer null.
  shell.answer_next_dialog("/home/me/backup \"1\".json");
  // The page asks for a directory here, but the recorded save request below has directory false.
  EXPECT_EQ(send("shell:save_dialog",
                 {{"title", "Save"},
                  {"defaultPath", "Quova Notes backup 2026-12-14.json"},
                  {"directory", true},
                  {"filters", {{{"name", "Quova Notes backup"}, {"extensions", {"json"}}}}}}),
            R"({"ok":"/home/me/backup \"1\".json"})");
  EXPECT_EQ(send("shell:open_dialog", {{"title", "Back up automatically to…"}, {"directory", true}}),
            R"({"ok":null})");
  EXPECT_EQ(send("shell:open_dialog",
                 {{"filters", {{{"name", "Quova Notes backup"}, {"extensions", {"json", "quovanotes"}}}}}}),
            R"({"ok":null})");
  ASSERT_EQ(shell.dialogs().size(), 3u);
  // A save never picks a folder; an open offers no name.
  EXPECT_EQ(shell.dialogs()[0], (FileDialogRequest{FileDialogKind::Save, "Save", "Quova Notes backup 2026-12-14.json",
                                                   false, {{"Quova Notes backup", {"json"}}}}));
  EXPECT_EQ(shell.dialogs()[1], (FileDialogRequest{FileDialogKind::Open, "Back up automatically to…", "", true, {}}));
  EXPECT_EQ(shell.dialogs()[2].filters, (std::vector<FileFilter>{{"Quova Notes backup", {"json", "quovanotes"}}}));
}

TEST_F(FileDialogs, RefuseFaultyArgumentsWithoutOpeningADialog) {
  // Each case breaks one argument: a wrong type, a filter without extensions, or an empty
  // extension name.
  const std::pair<Json, std::string> cases[] = {
      {{{"title", 3}}, "invalid dialog argument `title`: expected a string"},
      {{{"directory", "yes"}}, "invalid dialog argument `directory`: expected a boolean"},
      {{{"filters", {{{"name", "x"}}}}}, "invalid dialog argument `filters`: expected objects with a name and extensions"},
      {{{"filters", {{{"name", "x"}, {"extensions", {""}}}}}},
       "invalid dialog argument `filters`: expected extensions as names"},
  };
  // A refusal comes back as an object whose "error" member holds the message, not as an "ok"
  // answer.
  for (const auto& [args, error] : cases)
    EXPECT_EQ(send("shell:open_dialog", args), (Json{{"error", error}}.dump())) << args;
  // No case reached the shell, so the arguments are checked before a dialog is asked for.
  EXPECT_TRUE(shell.dialogs().empty());
}

}  // namespace
}  // namespace quova
