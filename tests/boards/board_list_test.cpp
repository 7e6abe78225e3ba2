/*
 * Checks the list_boards and list_desktops commands through the test shell. Boards and notes are
 * saved straight to the store, and the handlers are installed once per fixture. Each reply body is
 * parsed as JSON and compared field by field. The fixture's registry holds two desktops with Home
 * current, so a board's status and location depend on whether its desktop key is Home's, Work's,
 * one matching no desktop, or absent.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "store/store.h"
#include "support/sample_records.h"
#include "support/test_app.h"

namespace quova {
namespace {

// Builds a board with the given placement, optional desktop key and sort value. The tests save
// boards with rising sort values in the same order as their expected rows.
Board board(const std::string& id, Placement placement, std::optional<DesktopKey> desktop, std::int64_t sort) {
  Board b = support::plain_board(id, sort);
  b.placement = placement;
  b.desktop = std::move(desktop);
  return b;
}

// A note on the given board whose hidden flag and deletedAt decide whether the board's noteCount
// includes it.
Note note_on(const std::string& id, const std::string& board_id, bool hidden, std::optional<std::int64_t> deleted) {
  Note n = support::plain_note(id);
  n.boardId = board_id;
  n.hidden = hidden;
  n.deletedAt = deleted;
  return n;
}

class BoardListTest : public ::testing::Test {
 protected:
  BoardListTest() {
    // Two desktops with Home as the current one, which decides the here and elsewhere statuses and
    // the active flag checked in the last test.
    t.registry.set_desktops({"Work", "Home"}, 1);
    install_handlers(t.app);
  }

  Json list() {
    auto reply = t.shell.invoke("note-1", "list_boards", nullptr);
    // On a refused or missing reply this records a failure showing the body or "no answer" instead
    // of stopping the test.
    EXPECT_TRUE(reply && reply->ok) << (reply ? reply->body : "no answer");
    return Json::parse(reply->body);
  }

  // Takes the desktop key from the list_desktops reply, so saved boards carry exactly the key the
  // handlers themselves produce.
  DesktopKey key_of(std::size_t index) {
    auto answer = t.shell.invoke("note-1", "list_desktops", nullptr);
    return desktop_key_from_value(Json::parse(answer->body).at(index).at("key"));
  }

  support::TestApp t;
};

TEST_F(BoardListTest, EachBoardSaysWhereItShows) {
  DesktopKey work = key_of(0), home = key_of(1);
  // A copy of Work's key with a different uuid and index matches no listed desktop, so its board
  // reads as missing and "Not on a desktop".
  DesktopKey gone = work;
  gone.uuid = "00000000-0000-0000-0000-000000000009";
  gone.index = 9;
  save_board(t.core(), board("all", Placement::All, std::nullopt, 1));
  save_board(t.core(), board("hid", Placement::Hidden, home, 2));
  save_board(t.core(), board("gone", Placement::Desktop, gone, 3));
  save_board(t.core(), board("here", Placement::Desktop, home, 4));
  save_board(t.core(), board("there", Placement::Desktop, work, 5));

  struct Row {
    const char* id;
    const char* status;
    const char* location;
  };
  const Row rows[] = {{"all", "everywhere", "Every desktop"},
                      {"hid", "hidden", "Hidden"},
                      {"gone", "missing", "Not on a desktop"},
                      {"here", "here", "Home"},
                      {"there", "elsewhere", "Work"}};
  Json items = list();
  ASSERT_EQ(items.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(items[i]["id"], rows[i].id);
    EXPECT_EQ(items[i]["status"], rows[i].status) << rows[i].id;
    EXPECT_EQ(items[i]["location"], rows[i].location) << rows[i].id;
  }
}

TEST_F(BoardListTest, CountsOnlyLiveVisibleNotesAndEndsWithTheThreeKeys) {
  save_board(t.core(), board("b", Placement::All, std::nullopt, 1));
  save_note(t.core(), note_on("shown1", "b", false, std::nullopt));
  save_note(t.core(), note_on("shown2", "b", false, std::nullopt));
  save_note(t.core(), note_on("hidden", "b", true, std::nullopt));
  save_note(t.core(), note_on("trashed", "b", false, 5));
  save_note(t.core(), note_on("elsewhere", "other", false, std::nullopt));

  // Only shown1 and shown2 count: the hidden note, the one with deletedAt set and the one on board
  // "other" are all left out.
  Json item = list().at(0);
  EXPECT_EQ(item["noteCount"], 2);
  std::vector<std::string> keys;
  for (auto it = item.begin(); it != item.end(); ++it) keys.push_back(it.key());
  // Sixteen board fields ending in updatedAt come first, then the three computed keys are appended
  // after them.
  ASSERT_EQ(keys.size(), 19u);
  EXPECT_EQ(keys[15], "updatedAt");
  EXPECT_EQ((std::vector<std::string>(keys.end() - 3, keys.end())),
            (std::vector<std::string>{"noteCount", "status", "location"}));
}

TEST_F(BoardListTest, DesktopsAreListedWithTheCurrentOneActive) {
  auto reply = t.shell.invoke("dashboard", "list_desktops", nullptr);
  ASSERT_TRUE(reply && reply->ok);
  Json items = Json::parse(reply->body);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["label"], "Work");
  EXPECT_EQ(items[0]["active"], false);
  EXPECT_EQ(items[1]["active"], true);
  // The active desktop is the second entry, and its key index is 2.
  EXPECT_EQ(items[1]["key"]["index"], 2);
}

}  // namespace
}  // namespace quova
