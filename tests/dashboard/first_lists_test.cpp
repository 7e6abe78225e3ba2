// A new dashboard's first lists are written while its window starts. What its
// page is answered with is what the call would have made at that moment: a
// reply written ahead is used once, by the dashboard only, and never after a
// row was written or the desktops changed since it was begun.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/startup.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/first_lists.h"
#include "desktops/desktops.h"
#include "store/store.h"
#include "support/case_names.h"
#include "support/sample_records.h"
#include "support/test_app.h"

namespace quova {
namespace {

using support::plain_board;
using support::plain_note;

const char* const kLists[] = {"list_notes", "list_boards", "list_trash"};

// A board and a loose note on the first of two desktops, a note pinned to
// the board and one in the trash.
struct Library {
  support::TestApp t;

  Library() {
    install_handlers(t.app);
    t.registry.set_desktops({"One", "Two"}, 0);
    const DesktopKey first = read_desktop_list(t.registry).front().key;
    Board board = plain_board("b1");
    board.desktop = first;
    save_board(t.core(), board);
    Note loose = plain_note("n1", 10);
    loose.desktop = first;
    save_note(t.core(), loose);
    Note pinned = plain_note("n2", 20);
    pinned.boardId = "b1";
    save_note(t.core(), pinned);
    Note trashed = plain_note("n3", 30);
    trashed.deletedAt = 40;
    save_note(t.core(), trashed);
  }

  // The reply body of the call as the page of `caller` makes it.
  std::string reply(const std::string& command, const std::string& caller = kDashboardLabel) {
    auto answer = t.shell.invoke(caller, command, nullptr);
    if (!answer || !answer->ok) {
      ADD_FAILURE() << command << " did not answer: " << (answer ? answer->body : "nothing");
      return {};
    }
    return answer->body;
  }

  // Opens a new dashboard and lets its lists be written ahead.
  void open_dashboard() {
    show_dashboard(t.app, std::nullopt);
    t.shell.drain();
    t.app.first_lists().wait_written();
  }
};

struct FirstListsTest : ::testing::Test, Library {};

TEST_F(FirstListsTest, EachListWrittenAheadIsTheReplyTheCallMakes) {
  for (const char* command : kLists) {
    SCOPED_TRACE(command);
    const std::string made = reply(command);
    open_dashboard();
    const auto ahead = t.app.first_lists().take(t.app, kDashboardLabel, command);
    ASSERT_TRUE(ahead) << "the new dashboard's list was not written ahead";
    EXPECT_EQ(*ahead, made);
    t.app.first_lists().drop();
    t.shell.close_window(kDashboardLabel);
    t.shell.drain();
  }
}

TEST_F(FirstListsTest, EachIsServedOnceAndOnlyToTheDashboard) {
  open_dashboard();
  auto& lists = t.app.first_lists();
  EXPECT_FALSE(lists.take(t.app, "note-n1", "list_notes")) << "another window's call";
  EXPECT_FALSE(lists.take(t.app, kDashboardLabel, "search_notes")) << "a call that was not written ahead";
  EXPECT_TRUE(lists.take(t.app, kDashboardLabel, "list_notes"));
  EXPECT_FALSE(lists.take(t.app, kDashboardLabel, "list_notes")) << "the page's second reload";
}

TEST_F(FirstListsTest, WhatThePageDoesNotAskForGoesAfterAWhile) {
  open_dashboard();
  t.shell.advance(FirstLists::kKeptFor + std::chrono::seconds(1));
  for (const char* command : kLists) EXPECT_FALSE(t.app.first_lists().take(t.app, kDashboardLabel, command)) << command;
}

TEST_F(FirstListsTest, AnOpenDashboardAskedForAgainWritesNothingAhead) {
  open_dashboard();
  t.app.first_lists().drop();
  show_dashboard(t.app, "trash");
  t.shell.drain();
  EXPECT_FALSE(t.app.first_lists().take(t.app, kDashboardLabel, "list_notes"));
}

struct Change {
  const char* name;
  const char* command;  // a list the change shows in
  std::function<void(support::TestApp&)> make;
};

void exec(support::TestApp& t, const char* sql) {
  t.core().with_db([&](Connection& conn) { conn.execute_batch(sql); });
}

const Change kChanges[] = {
    {"a note written", "list_notes",
     [](support::TestApp& t) {
       Note note = *get_note_row(t.core(), "n1");
       note.plain = "changed";
       save_note(t.core(), note);
     }},
    {"a note trashed", "list_trash", [](support::TestApp& t) { exec(t, "UPDATE notes SET deleted_at = 50 WHERE id = 'n1'"); }},
    {"a note hidden on its board", "list_boards",
     [](support::TestApp& t) { exec(t, "UPDATE notes SET hidden = 1 WHERE id = 'n2'"); }},
    {"a board renamed", "list_notes", [](support::TestApp& t) { exec(t, "UPDATE boards SET name = 'Trips' WHERE id = 'b1'"); }},
    {"a note deleted for good", "list_trash", [](support::TestApp& t) { exec(t, "DELETE FROM notes WHERE id = 'n3'"); }},
    {"another desktop made current", "list_notes",
     [](support::TestApp& t) { t.registry.set_desktops({"One", "Two"}, 1); }},
    {"a desktop renamed", "list_boards", [](support::TestApp& t) { t.registry.set_desktops({"Home", "Two"}, 0); }},
};

struct ChangedSince : ::testing::TestWithParam<Change>, Library {};

TEST_P(ChangedSince, TheListIsMadeAfreshWithTheChange) {
  const Change& change = GetParam();
  const std::string before = reply(change.command);
  open_dashboard();
  change.make(t);
  const std::string served = reply(change.command);
  EXPECT_NE(served, before) << "the list written before the change was served";
  EXPECT_EQ(served, reply(change.command)) << "the first call's reply is not the one made now";
}

INSTANTIATE_TEST_SUITE_P(FirstLists, ChangedSince, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return support::case_name(info.param.name); });

}  // namespace
}  // namespace quova
