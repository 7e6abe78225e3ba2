/*
 * Exercises the store's save, load and query functions against a real, migrated database through
 * StoreTest, which gives each test a fresh file in its own temporary folder. The tests check that
 * records read back exactly as they were saved, that a second save keeps the first createdAt, and
 * what missing records give. They also check that a link id can be written only once, that a
 * setting keeps its last value, how the next board sort is found, and how the lists filter and
 * order their rows. ids() reduces a list to its ids, so an order can be compared as a plain
 * vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support/error_of.h"

namespace quova::testing {
namespace {

using StoreOps = StoreTest;
using support::error_of;

// Collects each record's id in list order, so a query's ordering can be compared as strings; it
// works for any record type with an `id` member.
template <class Record>
std::vector<std::string> ids(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.id);
  return out;
}

// Four notes cover the default sample, every optional field set, no desktop with other enum
// values, and text holding quotes, an emoji, SQL-like text and an embedded NUL; each must compare
// equal when its row is read back.
TEST_F(StoreOps, NotesReadBackAsTheyWereSaved) {
  Note plain = sample_note("n-plain");
  Note full = sample_note("n-full");
  full.boardId = "b1";
  full.placement = Placement::All;
  full.hidden = true;
  full.collapsed = true;
  full.monitor = "HDMI-1";
  full.layer = Layer::Top;
  full.deletedAt = 1234;
  full.doodle = R"([{"points":[1,2]}])";
  Note bare = sample_note("n-bare");
  bare.desktop.reset();
  bare.placement = Placement::Hidden;
  bare.layer = Layer::Normal;
  bare.scale = 3;
  Note odd = sample_note("n-odd");
  odd.plain = "it's \"quoted\" 🗒️ '); DROP TABLE notes; --";
  // The explicit length 10 keeps the NUL and the bytes after it; building from the C string alone
  // would stop at "nul".
  odd.content = std::string("nul\0inside", 10);
  odd.x = -0.125;
  odd.y = 1e-9;
  for (const Note& note : {plain, full, bare, odd}) {
    SCOPED_TRACE(note.id);
    save_note(core(), note);
    EXPECT_EQ(get_note_row(core(), note.id), note);
  }
  // Four distinct ids must give four rows, so a save that merged or dropped a note changes the
  // count.
  EXPECT_EQ(int_of("SELECT count(*) FROM notes"), 4);
}

TEST_F(StoreOps, BoardsAndLinksReadBackAsTheyWereSaved) {
  Board board = sample_board("b1");
  board.placement = Placement::Hidden;
  board.layer = Layer::Normal;
  board.zoom = 0.75;
  board.collapsed = true;
  Board bare = sample_board("b2");
  bare.desktop.reset();
  save_board(core(), board);
  save_board(core(), bare);
  EXPECT_EQ(load_board(core(), "b1"), board);
  EXPECT_EQ(load_board(core(), "b2"), bare);

  Link link = sample_link("l1", "b1");
  save_link(core(), link);
  EXPECT_EQ(query_board_links(core(), "b1"), std::vector<Link>{link});
}

// The second save of "n1" passes createdAt 999, but the row keeps 100 while every other changed
// field, deletedAt included, takes the new value.
TEST_F(StoreOps, SavingAnExistingRecordKeepsItsFirstCreatedAt) {
  save_note(core(), sample_note("n1", 100));
  Note changed = sample_note("n1", 999);
  changed.content = "changed";
  changed.hidden = true;
  changed.layer = Layer::Normal;
  changed.updatedAt = 2000;
  changed.deletedAt = 3000;
  save_note(core(), changed);
  Note expected = changed;
  expected.createdAt = 100;
  EXPECT_EQ(load_note(core(), "n1"), expected);

  save_board(core(), sample_board("b1", 1, 100));
  Board board = sample_board("b1", 5, 999);
  board.name = "Renamed";
  save_board(core(), board);
  Board expected_board = board;
  expected_board.createdAt = 100;
  EXPECT_EQ(load_board(core(), "b1"), expected_board);
  // One row after two saves of "b1" shows that the second save updated the row instead of adding
  // one.
  EXPECT_EQ(int_of("SELECT count(*) FROM boards"), 1);
}

// Two kinds of read: the row getters and get_setting give none for a missing key, while load_note
// and load_board throw a text naming the kind and the id.
TEST_F(StoreOps, MissingRecordsAreNoneOrNotFound) {
  EXPECT_EQ(get_note_row(core(), "nope"), std::nullopt);
  EXPECT_EQ(get_board_row(core(), "nope"), std::nullopt);
  EXPECT_EQ(error_of([&] { load_note(core(), "nope"); }), "note nope not found");
  EXPECT_EQ(error_of([&] { load_board(core(), "nope"); }), "board nope not found");
  EXPECT_EQ(get_setting(core(), "nope"), std::nullopt);
}

TEST_F(StoreOps, ATrashedNoteIsFoundWithItsDeletedAt) {
  Note note = sample_note("n1");
  note.deletedAt = 777;
  save_note(core(), note);
  EXPECT_EQ(load_note(core(), "n1").deletedAt, 777);
}

// A second save under an existing id throws the unique-constraint error and leaves the first row,
// with its "red" color, unchanged.
TEST_F(StoreOps, ALinkIdIsWrittenOnce) {
  save_link(core(), sample_link("l1", "b1"));
  Link again = sample_link("l1", "b1");
  again.color = "blue";
  EXPECT_EQ(error_of([&] { save_link(core(), again); }), "UNIQUE constraint failed: links.id");
  EXPECT_EQ(query_all_links(core()).at(0).color, "red");
}

TEST_F(StoreOps, ASettingSetTwiceHoldsTheSecondValue) {
  set_setting(core(), "welcomed", "1");
  set_setting(core(), "welcomed", "2");
  set_setting(core(), "other", "x");
  EXPECT_EQ(get_setting(core(), "welcomed"), "2");
  EXPECT_EQ(int_of("SELECT count(*) FROM settings WHERE key = 'welcomed'"), 1);
}

// With no boards the next sort is 1; after that it is the highest stored sort plus one, so sorts 3
// and 7 give 8, not a count-based 3.
TEST_F(StoreOps, NextBoardSortFollowsTheHighestSort) {
  EXPECT_EQ(next_board_sort(core()), 1);
  save_board(core(), sample_board("b1", 3));
  save_board(core(), sample_board("b2", 7));
  EXPECT_EQ(next_board_sort(core()), 8);
}

// Created times are a=3, b=1, c=2, d=4, and c and d are trashed. Live gives ascending created (b,
// a), All gives the same across both kinds (b, c, a, d), and Trash puts d (created 4, deleted 60)
// before c (created 2, deleted 50).
TEST_F(StoreOps, NoteListsFilterAndOrder) {
  auto note = [](const std::string& id, std::int64_t created, std::optional<std::int64_t> deleted) {
    Note n = sample_note(id, created);
    n.deletedAt = deleted;
    return n;
  };
  for (const Note& n : {note("a", 3, {}), note("b", 1, {}), note("c", 2, 50), note("d", 4, 60)}) {
    save_note(core(), n);
  }
  struct Case {
    NoteFilter filter;
    std::vector<std::string> ids;
  } cases[] = {
      {NoteFilter::Live, {"b", "a"}},
      {NoteFilter::Trash, {"d", "c"}},
      {NoteFilter::All, {"b", "c", "a", "d"}},
  };
  for (const auto& c : cases) {
    // The filter is traced by its numeric value so a failing case names which filter it was.
    SCOPED_TRACE(static_cast<int>(c.filter));
    EXPECT_EQ(ids(query_notes(core(), c.filter)), c.ids);
  }
}

// A list parses a desktop text once while it repeats; each note still gets its own.
TEST_F(StoreOps, EachNoteOfAListKeepsItsOwnDesktop) {
  // The desktops repeat back to back, include two nulls in a row and come back to `first` after
  // others, so that a value carried over from the previous row would show.
  const std::optional<DesktopKey> first = desktop_key("AAAAAAAA-0000-0000-0000-000000000001");
  const std::optional<DesktopKey> second = desktop_key("BBBBBBBB-0000-0000-0000-000000000002", 2);
  const std::optional<DesktopKey> desktops[] = {first, first, std::nullopt, std::nullopt, second, first};
  for (std::size_t i = 0; i < std::size(desktops); ++i) {
    Note note = sample_note("n" + std::to_string(i), 100 + static_cast<std::int64_t>(i));
    note.desktop = desktops[i];
    save_note(core(), note);
  }
  // Unreadable texts mean no desktop, however often they repeat.
  exec("UPDATE notes SET desktop = 'not json' WHERE id IN ('n1', 'n2')");

  // n1 held `first` and n2 held none; both now hold unreadable text and read as none, while n0 and
  // n5 still read `first`. The indexes line up because the notes were created at 100 + i and the
  // Live list runs by creation time.
  const std::optional<DesktopKey> expected[] = {first, std::nullopt, std::nullopt, std::nullopt, second, first};
  const std::vector<Note> notes = query_notes(core(), NoteFilter::Live);
  // ASSERT stops the test before the loop below could index past the end of a short list.
  ASSERT_EQ(notes.size(), std::size(expected));
  for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].desktop, expected[i]) << notes[i].id;
}

// Only b1's notes that are neither hidden nor trashed are listed, by ascending touchedAt: earlier
// (10) before later (30). The hidden, trashed, b2 and loose notes are all left out.
TEST_F(StoreOps, BoardNotesAreTheVisibleLiveOnesByTouchedAt) {
  auto pinned = [](const std::string& id, const std::string& board, std::int64_t touched) {
    Note n = sample_note(id);
    n.boardId = board;
    n.touchedAt = touched;
    return n;
  };
  Note later = pinned("later", "b1", 30);
  Note earlier = pinned("earlier", "b1", 10);
  Note hidden = pinned("hidden", "b1", 5);
  hidden.hidden = true;
  Note trashed = pinned("trashed", "b1", 6);
  trashed.deletedAt = 99;
  for (const Note& n :
       {later, earlier, hidden, trashed, pinned("elsewhere", "b2", 1), sample_note("loose")}) {
    save_note(core(), n);
  }
  EXPECT_EQ(ids(query_board_notes(core(), "b1")), (std::vector<std::string>{"earlier", "later"}));
}

// Boards order by sort, then by creation: x has sort 2 and comes last, and z (created 3) precedes
// y (created 5) at sort 1. Links order by created_at: on b1 early (10) comes before late (20), and
// across all links other (15) falls between them.
TEST_F(StoreOps, BoardsAndLinksListInTheirOrder) {
  save_board(core(), sample_board("x", 2, 1));
  save_board(core(), sample_board("y", 1, 5));
  save_board(core(), sample_board("z", 1, 3));
  EXPECT_EQ(ids(query_boards(core())), (std::vector<std::string>{"z", "y", "x"}));

  save_link(core(), sample_link("late", "b1", 20));
  save_link(core(), sample_link("early", "b1", 10));
  save_link(core(), sample_link("other", "b2", 15));
  EXPECT_EQ(ids(query_board_links(core(), "b1")), (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(ids(query_all_links(core())), (std::vector<std::string>{"early", "other", "late"}));
}

}  // namespace
}  // namespace quova::testing
