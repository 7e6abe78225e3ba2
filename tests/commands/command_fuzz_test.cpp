// Every command of the table, called many times with hostile arguments: missing,
// of the wrong kind, huge, deeply nested, holding NUL bytes, not finite. Whatever
// comes in, every call is answered once with {"ok":...} or {"error":"..."}, the
// program keeps working, and the database stays whole.
//
// Deterministic (a fixed seed, a fixed number of calls per command) and quick.
// Commands added to the table later are called too.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>


#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "windows/window_events.h"
#include "model/json_read.h"
#include "model/record_json.h"
#include "shell/page_channel.h"
#include "store/store.h"
#include "support/nested_json.h"
#include "support/sample_records.h"
#include "support/stored_places.h"
#include "support/test_app.h"

namespace quova {
namespace {

using namespace std::string_literals;

constexpr std::uint32_t kSeed = 20261214;
constexpr int kCallsPerCommand = 60;

// Argument keys of every command, and a few no command knows.
const char* const kKeys[] = {"id",     "query", "boardId", "at",    "loose",    "patch",  "scale", "collapsed",
                             "here",   "everywhere", "desktop", "name", "w",     "h",      "proportional",
                             "x",      "y",     "sx",      "sy",    "dx",       "dy",     "keepNotes", "a",
                             "b",      "color", "page",    "settings", "path",  "folder", "replace",  "",
                             "__proto__"};

// Field names of the records, so nested objects look close enough to be read.
const char* const kFields[] = {"content",  "plain",    "doodle",   "color",     "pen",        "ink",
                               "textSize", "shape",    "paper",    "layer",     "placement",  "name",
                               "emoji",    "surface",  "display",  "uuid",      "index",      "kind",
                               "label",    "defaultColor", "defaultLayer", "launchAtLogin", "autoBackupKeep",
                               "autoBackupFolder", "shortcutNew", "tilt"};

class Hostile {
 public:
  explicit Hostile(std::vector<std::string> ids) : ids_(std::move(ids)) {}

  Json value(int nesting = 0) {
    switch (pick(16)) {
      case 0: return nullptr;
      case 1: return pick(2) == 0;
      case 2: return integer();
      case 3: return real();
      case 4: return "";
      case 5: return id();
      case 6: return id() + "\0tail"s;
      case 7: return std::string(std::size_t{1} << (10 + pick(11)), "x%_\\"[pick(4)]);
      case 8: return "\u00e9\U0001F4CC\t\n\"'<>\x01"s;
      case 9: return Json::array({real(), real()});
      case 10: return nesting < 3 ? array(nesting) : Json(integer());
      case 11: return nesting < 3 ? object(nesting) : Json(id());
      case 12: return nested(pick(2) == 0 ? kMaxJsonDepth - 4 : 1 + pick(20));
      case 13: return std::vector<std::string>{"wallpaper", "normal", "top", "desktop", "all", "hidden"}[pick(6)];
      case 14: return Json::object({{"display", value(3)}, {"uuid", id()}, {"index", integer()},
                                    {"kind", "desktop"}, {"label", value(3)}});
      default: return Json::array({"windows", id(), real(), "desktop", ""});
    }
  }

  Json arguments() {
    switch (pick(12)) {
      case 0: return nullptr;
      case 1: return value(2);  // not an object at all
      default: {
        Json args = Json::object();
        for (const char* key : kKeys)
          if (pick(2) == 0) args[key] = value();
        return args;
      }
    }
  }

  std::string caller() {
    const std::string labels[] = {"dashboard", "note-" + id(), "board-" + id(), "", "note-", "x\0y"s};
    return labels[pick(6)];
  }

  std::uint32_t pick(std::uint32_t n) { return rng_() % n; }

 private:
  std::string id() { return ids_[pick(static_cast<std::uint32_t>(ids_.size()))]; }

  Json integer() {
    const Json values[] = {0, -1, 1, 7, std::numeric_limits<std::int64_t>::max(),
                           std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()};
    return values[pick(7)];
  }

  Json real() {
    const double values[] = {0.5,
                             -0.0,
                             1e308,
                             -1e308,
                             5e-324,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    return values[pick(8)];
  }

  Json array(int nesting) {
    Json out = Json::array();
    for (std::uint32_t i = pick(6); i > 0; --i) out.push_back(value(nesting + 1));
    return out;
  }

  Json object(int nesting) {
    Json out = Json::object();
    for (std::uint32_t i = pick(8); i > 0; --i) out[kFields[pick(std::size(kFields))]] = value(nesting + 1);
    return out;
  }

  // Built inside out by moving, so no level is ever copied.
  static Json nested(std::size_t depth) {
    Json inner = 1;
    for (std::size_t i = 0; i < depth; ++i) inner = Json::array({std::move(inner)});
    return inner;
  }

  std::mt19937 rng_{kSeed};
  std::vector<std::string> ids_;
};

class CommandFuzz : public ::testing::Test {
 protected:
  CommandFuzz() {
    // Bodies that write files given by name (backups) write them here, not
    // wherever the tests were started.
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(t.dir.path());
    t.shell.set_invoke_handler([this](Invocation call, Responder respond) {
      return invoke_handler(t.app, std::move(call), std::move(respond));
    });
    for (const char* id : {"n1", "n2", "n3"}) {
      Note n = support::plain_note(id);
      n.plain = "some words";
      save_note(t.core(), n);
    }
    Note trashed = support::plain_note("n4");
    trashed.deletedAt = 5;
    save_note(t.core(), trashed);
    save_board(t.core(), support::plain_board("b1"));
  }
  ~CommandFuzz() override {
    t.shell.drain();
    std::filesystem::current_path(previous_dir_);
  }

  // The reply as a page would receive it: one JSON object with "ok" or "error".
  void expect_well_formed(const std::string& text, const std::string& what) {
    Json reply;
    try {
      reply = parse_json_text(text);
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": the reply is not JSON: " << e.what();
      return;
    }
    const bool ok = reply.is_object() && reply.size() == 1 &&
                    (reply.contains("ok") || (reply.contains("error") && reply["error"].is_string() &&
                                              !reply["error"].get_ref<const std::string&>().empty()));
    EXPECT_TRUE(ok) << what << ": " << text.substr(0, 300);
  }

  std::filesystem::path previous_dir_;
  support::TestApp t;
};

TEST_F(CommandFuzz, EveryCommandAnswersHostileArgumentsAndTheDatabaseStaysWhole) {
  Hostile hostile({"n1", "n2", "n3", "n4", "b1", "missing", ""});
  std::size_t calls = 0;
  for (const Command& command : command_table()) {
    const std::string name(command.name);
    for (int i = 0; i < kCallsPerCommand; ++i) {
      Json args = hostile.arguments();
      const std::string what = name + " #" + std::to_string(i);
      auto reply = t.shell.invoke(hostile.caller(), name, std::move(args));
      ASSERT_TRUE(reply.has_value()) << what << " was never answered";
      expect_well_formed(reply_text(*reply), what);
      ++calls;
    }
  }
  EXPECT_GE(calls, command_table().size() * kCallsPerCommand);

  // Still working, and every row still reads.
  auto settings = t.shell.invoke("dashboard", "get_settings", nullptr);
  ASSERT_TRUE(settings && settings->ok) << (settings ? settings->body : "no answer");
  EXPECT_NO_THROW(query_notes(t.core(), NoteFilter::All));
  EXPECT_NO_THROW(query_boards(t.core()));
  std::string integrity;
  t.core().with_db([&](Connection& conn) {
    Statement check = conn.prepare("PRAGMA integrity_check");
    while (check.step()) integrity += check.text(0);
  });
  EXPECT_EQ(integrity, "ok");
}

TEST_F(CommandFuzz, EveryCommandRefusesTextNestedTooDeeplyThroughThePageChannel) {
  PageChannel channel("0123456789abcdefghij");
  channel.set_handler([this](Invocation call, Responder respond) {
    return invoke_handler(t.app, std::move(call), std::move(respond));
  });
  const std::string deep = support::nested_json(support::kCrushingDepth);
  for (const Command& command : command_table()) {
    const std::string name(command.name);
    const std::string message = R"({"key":"0123456789abcdefghij","cmd":")" + name + R"(","args":{"id":)" + deep +
                                R"(,"patch":)" + deep + "}}";
    std::vector<std::string> answers;
    channel.receive("dashboard", message, [&](std::string text) { answers.push_back(std::move(text)); });
    t.shell.drain();
    ASSERT_EQ(answers.size(), 1u) << name;
    EXPECT_EQ(answers[0], R"({"error":"invalid call message"})") << name;
  }
}

// The commands that compute a place or a size from their arguments and from
// the places already stored, in a seeded random order with inputs from the far
// ends of what a double holds, and windows moved as far. However the sums and
// products overflow, nothing stored may become infinite: one infinite place
// would refuse every backup from then on.
class PlaceFuzz : public CommandFuzz {
 protected:
  double extreme() {
    // Mostly the far ends, where a sum of two or a product with a zoom overflows.
    static constexpr double kValues[] = {1.7976931348623157e308, -1.7976931348623157e308, 1e308, -1e308,
                                         8.98846567431158e307, -8.98846567431158e307, 1.7976931348623157e308,
                                         -1.7976931348623157e308, 5e-324, 0, -65535, 3};
    return kValues[rng_() % std::size(kValues)];
  }
  bool coin() { return rng_() % 2 == 0; }
  template <class T>
  const T& one_of(const std::vector<T>& items) {
    return items[rng_() % items.size()];
  }

  Json args_for(const std::string& command, const std::vector<std::string>& notes,
                const std::vector<std::string>& boards) {
    const std::string note = notes.empty() ? "n1" : one_of(notes);
    const std::string board = boards.empty() ? "b1" : one_of(boards);
    if (command == "new_board") return {{"name", "far"}};
    if (command == "new_note")
      return {{"boardId", coin() ? Json(board) : Json(nullptr)},
              {"at", coin() ? Json::array({extreme(), extreme()}) : Json(nullptr)},
              {"loose", coin()}};
    if (command == "resize_board")
      return {{"id", board}, {"w", extreme()}, {"h", extreme()}, {"proportional", coin()}};
    if (command == "pin_note_to_board") return {{"id", note}, {"boardId", board}};
    if (command == "move_note_on_board") return {{"id", note}, {"x", extreme()}, {"y", extreme()}};
    if (command == "tear_off_note")
      return {{"id", note}, {"sx", extreme()}, {"sy", extreme()}, {"dx", extreme()}, {"dy", extreme()}};
    if (command == "delete_board") return {{"id", board}, {"keepNotes", coin()}};
    if (command == "set_note_scale") return {{"id", note}, {"scale", extreme()}};
    if (command == "show_note") return {{"id", note}, {"here", coin()}};
    if (command == "set_board_collapsed") return {{"id", board}, {"collapsed", coin()}};
    if (command == "tidy_board" || command == "move_board_here") return {{"id", board}};
    return {{"id", note}};  // take_note_off_board, duplicate_note
  }

  // A window of the program dragged to a far place by its system.
  void move_some_window() {
    const std::vector<std::string> labels = t.shell.window_labels();
    if (labels.empty()) return;
    t.shell.fire_window_event(one_of(labels), WindowEvent{WindowEventKind::Moved, {extreme(), extreme()}});
  }

  std::mt19937 rng_{kSeed};
};

TEST_F(PlaceFuzz, ExtremeFiniteInputsNeverStoreAnInfinitePlaceAndBackupsStillWork) {
  install_window_event_handler(t.app);
  const std::vector<std::string> commands = {
      "new_board",          "new_note",      "resize_board",     "pin_note_to_board", "move_note_on_board",
      "take_note_off_board", "tear_off_note", "delete_board",     "duplicate_note",    "set_note_scale",
      "show_note",          "tidy_board",    "set_board_collapsed", "move_board_here"};
  const std::string backup = (t.dir.path() / "after.json").string();
  constexpr int kRounds = 400;
  for (int round = 1; round <= kRounds; ++round) {
    std::vector<std::string> notes, boards;
    for (const Note& n : query_notes(t.core(), NoteFilter::Live)) notes.push_back(n.id);
    for (const Board& b : query_boards(t.core())) boards.push_back(b.id);
    const std::string& command = one_of(commands);
    Json args = args_for(command, notes, boards);
    const std::string what = "round " + std::to_string(round) + ": " + command + " " + to_compact(args);
    auto reply = t.shell.invoke("dashboard", command, std::move(args));
    ASSERT_TRUE(reply.has_value()) << what;
    // As the command left it: a drag it started may store the window's place
    // later, but a backup may come first.
    ASSERT_EQ(support::rows_with_infinite_places(t.core()), 0) << what;
    move_some_window();
    t.shell.advance(std::chrono::milliseconds(500));  // the place saves after moves, the ends of drags
    ASSERT_EQ(support::rows_with_infinite_places(t.core()), 0) << what << ", then a window moved";
    if (round % 50 == 0) {
      auto written = t.shell.invoke("dashboard", "backup_to_file", {{"path", backup}});
      ASSERT_TRUE(written && written->ok) << what << ": " << (written ? written->body : "no answer");
    }
  }
  EXPECT_GT(query_notes(t.core(), NoteFilter::All).size(), 4u);  // the rounds did make and move notes
}

}  // namespace
}  // namespace quova
