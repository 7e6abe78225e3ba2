// The dashboard's long lists, list_notes and list_trash, are written as text
// straight from their rows; their replies stay byte for byte what reading
// each note into a record and writing it through a tree of values gave, and a
// row that does not read fails them with the same error.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>

#include "core/error.h"
#include "model/places.h"
#include "model/record_json.h"
#include "note_commands_fixture.h"
#include "notes/note_places.h"
#include "store/store.h"

namespace quova::testing {
namespace {

using namespace std::string_literals;

struct OddNote {
  const char* name;
  std::function<void(Note&)> change;
  const char* stored = nullptr;  // an UPDATE ... SET of what no record writes, run after the save
};

const DesktopKey kOddDesktop{"x\"11", "u\\id", 4294967295u, "desk\ttop", "Ümlaut 🖥"};

const OddNote kOddNotes[] = {
    {"every optional field empty", [](Note&) {}},
    {"every optional field set",
     [](Note& n) {
       n.boardId = "b1";
       n.desktop = DesktopKey{"windows", "6A0E1F38-0000-4000-8000-000000000001", 2, "desktop", "Work"};
       n.monitor = "HDMI-1";
       n.layer = Layer::Top;
     }},
    {"quotes, backslashes and control characters",
     [](Note& n) {
       n.plain = "a \"quoted\" \\ path\b\f\n\r\t\x01\x1f\x7f";
       n.content = R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"x\ny"}]}]})";
     }},
    {"a NUL inside the text", [](Note& n) { n.plain = "before\0after"s; }},
    {"emoji, accents and other scripts",
     [](Note& n) {
       n.plain = "Grüße 🧶 日本語 עברית 👩‍👩‍👧";
       n.doodle = R"([{"c":"#1F3A93","w":2.4,"p":[[1.5,2,0.5]]}])";
     }},
    {"a desktop key of odd text and the largest index", [](Note& n) { n.desktop = kOddDesktop; }},
    {"large, tiny and negative doubles",
     [](Note& n) {
       n.scale = 1e21;
       n.x = 5e-324;
       n.y = -123456789012345.5;
     }},
    {"numbers that are not finite", [](Note&) {}, "x = 9e999, y = -9e999"},
    {"the widest times",
     [](Note& n) {
       n.createdAt = std::numeric_limits<std::int64_t>::min();
       n.updatedAt = std::numeric_limits<std::int64_t>::max();
       n.touchedAt = 0;
     }},
    {"each layer and placement as stored", [](Note&) {}, "layer = 'Top', placement = 'everywhere'"},
    {"a layer of wallpaper, placed off the desktop",
     [](Note& n) {
       n.layer = Layer::Wallpaper;
       n.placement = Placement::Hidden;
     }},
    {"a desktop text that does not read", [](Note&) {}, "desktop = '{', placement = 'desktop'"},
    {"integral numbers stored as integers", [](Note&) {}, "scale = 2, x = -7"},
    {"empty texts", [](Note& n) {
       n.content = n.plain = n.doodle = n.color = n.pen = n.ink = n.textSize = n.shape = n.paper = "";
       n.monitor = "";
     }},
};

class ListReplies : public NoteCommandsTest {
 protected:
  // The reply's text, or its error text.
  std::string reply(const std::string& command) {
    auto answer = shell().invoke("dashboard", command, nullptr);
    if (!answer) return command + " was never answered";
    return answer->body;
  }

  // What the replies were: each note read into a record and written as a tree of values.
  std::string tree_reply(const std::string& command) {
    try {
      if (command == "list_trash") return to_compact(json_array(query_notes(core(), NoteFilter::Trash), note_to_json));
      Json items = Json::array();
      for (const NoteListItem& item : list_notes(app())) {
        Json json = note_to_json(item.note);
        json["status"] = item.status;
        json["location"] = item.location;
        items.push_back(std::move(json));
      }
      return to_compact(items);
    } catch (const std::exception& e) {
      return error_text(e);
    }
  }

  // Every odd note twice, live and trashed, among notes of every status.
  void fill_library() {
    const auto keys = two_desktops(0);
    Board board = sample_board("b1");
    board.name = "Trip \"2025\" \\ 🧳";
    board.emoji = "✈️";
    put(board);
    std::int64_t created = 1;
    int n = 0;
    for (const OddNote& odd : kOddNotes) {
      for (bool trashed : {false, true}) {
        const std::string id = "odd-" + std::to_string(n++);
        Note note = sample_note(id, 12.5, -3, created++);
        odd.change(note);
        if (trashed) note.deletedAt = 10'000 - created;
        put(note);
        if (odd.stored) exec("UPDATE notes SET " + std::string(odd.stored) + " WHERE id = '" + id + "'");
      }
    }
    Note here = sample_note("here", 0, 0, created++);
    here.placement = Placement::Desktop;
    here.desktop = keys[0];
    put(here);
    Note elsewhere = sample_note("elsewhere", 0, 0, created++);
    elsewhere.placement = Placement::Desktop;
    elsewhere.desktop = keys[1];
    put(elsewhere);
    Note hidden = sample_note("hidden", 0, 0, created++);
    hidden.hidden = true;
    put(hidden);
    Note lost = sample_note("lost-board", 0, 0, created++);
    lost.boardId = "no-such-board";
    put(lost);
  }
};

TEST_F(ListReplies, AreTheTreeWritersTextForNotesOfEveryKind) {
  fill_library();
  for (const char* command : {"list_notes", "list_trash"}) {
    SCOPED_TRACE(command);
    const std::string text = reply(command);
    EXPECT_EQ(text, tree_reply(command));
    EXPECT_EQ(Json::parse(text).size(), std::string(command) == "list_notes" ? std::size(kOddNotes) + 4 : std::size(kOddNotes));
  }
  // Spot checks that the table reached the store as meant (live notes are odd-0, odd-2, ...).
  std::map<std::string, Json> listed;
  for (const Json& note : Json::parse(reply("list_notes"))) listed[note["id"]] = note;
  EXPECT_EQ(listed["odd-0"]["location"], "Every desktop");
  EXPECT_EQ(listed["odd-2"]["desktop"]["label"], "Work");
  EXPECT_EQ(listed["odd-2"]["location"], "✈️ Trip \"2025\" \\ 🧳");
  EXPECT_EQ(listed["odd-14"]["x"], kFarthestPlace);  // stored infinite, read as the farthest place
  EXPECT_EQ(listed["odd-14"]["y"], -kFarthestPlace);
  EXPECT_EQ(listed["odd-18"]["layer"], "wallpaper");
  EXPECT_EQ(listed["odd-18"]["placement"], "desktop");
  EXPECT_EQ(listed["odd-22"]["desktop"], nullptr);
  EXPECT_EQ(listed["odd-22"]["location"], "Its desktop is gone");
}

// The text is sized from its first rows; a library whose later notes are far
// longer (or shorter) than its first ones still lists every note whole.
TEST_F(ListReplies, ALongListIsTheTreeWritersTextWhateverItsFirstRowsPromised) {
  for (const bool long_first : {false, true}) {
    SCOPED_TRACE(long_first ? "long notes first" : "short notes first");
    exec("DELETE FROM notes");
    for (int i = 0; i < 150; ++i) {
      Note note = sample_note("n-" + std::to_string(i), i, i, i + 1);
      const bool long_note = (i < 40) == long_first;
      note.plain = long_note ? std::string(6000, 'x') + " ünïcödé 📌" : "milk";
      note.content = R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":")" + note.plain +
                     R"("}]}]})";
      if (i % 5 == 0) note.deletedAt = 1'000 + i;
      put(note);
    }
    for (const char* command : {"list_notes", "list_trash"}) {
      SCOPED_TRACE(command);
      EXPECT_EQ(reply(command), tree_reply(command));
    }
  }
}

// The search's reply is written by the same row writer: the same text as its
// notes written through a tree of values, newest change first.
TEST_F(ListReplies, SearchIsTheTreeWritersTextForNotesOfEveryKind) {
  fill_library();
  for (const char* query : {"", "a", "Grüße 🧶", "no note says this"}) {
    SCOPED_TRACE(query);
    auto answer = shell().invoke("dashboard", "search_notes", Json{{"query", query}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, to_compact(json_array(find_live_notes(core(), query, 200), note_to_json)));
  }
}

TEST_F(ListReplies, EmptyListsAreEmptyArrays) {
  EXPECT_EQ(reply("list_notes"), "[]");
  EXPECT_EQ(reply("list_trash"), "[]");
}

TEST_F(ListReplies, ARowThatDoesNotReadFailsTheWholeListWithTheRecordReadersError) {
  struct Broken {
    const char* set;
    const char* error;
  };
  const Broken cases[] = {
      {"hidden = 'yes'", "Invalid column type Text at index: 4, name: hidden"},
      {"content = x'00'", "Invalid column type Blob at index: 5, name: content"},
      {"plain = CAST(x'C328' AS TEXT)", "Invalid UTF-8 text at index: 6, name: plain"},
      {"x = 'left'", "Invalid column type Text at index: 16, name: x"},
      {"deleted_at = 1.5", "Invalid column type Real at index: 23, name: deleted_at"},
  };
  for (const Broken& broken : cases) {
    SCOPED_TRACE(broken.set);
    exec("DELETE FROM notes");
    put(sample_note("fine"));
    Note trashed = sample_note("trashed");
    trashed.deletedAt = 5;
    put(trashed);
    exec("UPDATE notes SET " + std::string(broken.set));
    for (const char* command : {"list_notes", "list_trash"}) {
      auto answer = shell().invoke("dashboard", command, nullptr);
      ASSERT_TRUE(answer);
      if (std::string(broken.set).starts_with("deleted_at") && std::string(command) == "list_notes") continue;
      EXPECT_FALSE(answer->ok) << command;
      EXPECT_EQ(answer->body, broken.error) << command;
      EXPECT_EQ(tree_reply(command), broken.error) << command;
    }
  }
}

}  // namespace
}  // namespace quova::testing
