// Where a note shows: the listed status and location, revealing, showing,
// hiding and moving notes between desktops.

#include <gtest/gtest.h>

#include "core/clock.h"
#include "model/record_json.h"
#include "note_commands_fixture.h"
#include "notes/note_windows.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova::testing {
namespace {

using Places = NoteCommandsTest;

// two_desktops(0) lists Work and Play with Work current. The table shows that hidden wins over a
// board, that a missing board, a Hidden placement, a desktop placement with no key and a key no
// longer listed all read as missing, and that a Desktop note shows its desktop's label.
TEST_F(Places, ListsEveryLiveNoteWithItsStatusAndLocation) {
  auto keys = two_desktops(0);
  put(sample_board("b1"));
  const DesktopKey gone{"windows", "GONE", 9, "desktop", "Old"};
  struct Row {
    const char* id;
    std::function<void(Note&)> shape;
    const char* status;
    const char* location;
  };
  const Row rows[] = {
      {"hidden-pinned",
       [](Note& n) {
         n.hidden = true;
         n.boardId = "b1";
       },
       "hidden", "Off the desktop"},
      {"pinned", [](Note& n) { n.boardId = "b1"; }, "board", "\xF0\x9F\x93\x8C Board b1"},
      {"board-gone", [](Note& n) { n.boardId = "gone"; }, "missing", "Its desktop is gone"},
      {"everywhere", [](Note&) {}, "everywhere", "Every desktop"},
      {"here",
       [&](Note& n) {
         n.placement = Placement::Desktop;
         n.desktop = keys[0];
       },
       "here", "Work"},
      {"elsewhere",
       [&](Note& n) {
         n.placement = Placement::Desktop;
         n.desktop = keys[1];
       },
       "elsewhere", "Play"},
      {"placed-hidden", [](Note& n) { n.placement = Placement::Hidden; }, "missing", "Its desktop is gone"},
      {"no-key", [](Note& n) { n.placement = Placement::Desktop; }, "missing", "Its desktop is gone"},
      {"key-gone",
       [&](Note& n) {
         n.placement = Placement::Desktop;
         n.desktop = gone;
       },
       "missing", "Its desktop is gone"},
  };
  // Creation times count down from 100, so the first row is the newest.
  std::int64_t created = 100;
  for (const auto& row : rows) {
    Note note = sample_note(row.id, 0, 0, created--);  // listed oldest first: the reverse of this table
    row.shape(note);
    put(note);
  }
  Note trashed = sample_note("trashed");
  trashed.deletedAt = 1;
  put(trashed);

  Json items = ok("list_notes");
  // The trashed note is left out, so the list holds exactly one item per row.
  ASSERT_EQ(items.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // The list comes back oldest first, so item i matches the row counted from the end.
    const Row& row = rows[std::size(rows) - 1 - i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(items[i]["id"], row.id);
    EXPECT_EQ(items[i]["status"], row.status);
    EXPECT_EQ(items[i]["location"], row.location);
  }
}

TEST_F(Places, AListItemIsTheNoteFollowedByStatusAndLocation) {
  Note note = put(sample_note("n1"));
  Json expected = note_to_json(note);
  expected["status"] = "everywhere";
  expected["location"] = "Every desktop";
  // Comparing the compact text also checks key order: the note's own fields come first, then
  // status, then location.
  EXPECT_EQ(to_compact(ok("list_notes")), "[" + to_compact(expected) + "]");
}

// A reveal raises the window above others and marks it revealed for 2500 ms. At 2499 ms the mark
// is still on, and 1 ms later it is gone and the window has dropped back.
TEST_F(Places, RevealingALooseNoteHereFloatsItsWindowForAWhile) {
  put_open(sample_note("n1"));
  const std::uint64_t handle = *window_of("n1")->handle;
  EXPECT_EQ(ok("reveal_note", {{"id", "n1"}}), (Json{{"shown", true}, {"location", "Every desktop"}}));
  EXPECT_TRUE(revealed("note-n1"));
  // Shell work is pending until drained, so the window's layer is only checked after drain.
  shell().drain();
  EXPECT_TRUE(windows().window(handle)->above);
  EXPECT_EQ(announcements(), (std::vector<Announcement>{{"note-reveal", R"({"noteId":"n1"})", {}}}));
  shell().advance(std::chrono::milliseconds(2499));
  EXPECT_TRUE(revealed("note-n1"));
  shell().advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(revealed("note-n1"));
  EXPECT_FALSE(windows().window(handle)->above);  // back in its layer
}

// In each case the reply carries shown false and the note's location. Nothing is revealed, not
// even the open note window or the open board window for a note hidden on that board, and no event
// is sent.
TEST_F(Places, RevealingShowsNothingForANoteThatIsNotOnThisDesktop) {
  auto keys = two_desktops(0);
  struct Row {
    const char* what;
    std::function<void(Note&)> shape;
    const char* location;
  };
  const Row rows[] = {
      {"on the other desktop",
       [&](Note& n) {
         n.placement = Placement::Desktop;
         n.desktop = keys[1];
       },
       "Play"},
      {"hidden", [](Note& n) { n.hidden = true; }, "Off the desktop"},
      {"hidden on a board here",
       [](Note& n) {
         n.hidden = true;
         n.boardId = "b1";
       },
       "Off the desktop"},
  };
  put(sample_board("b1"));
  open_window("board-b1");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Note note = sample_note("n1");
    row.shape(note);
    put(note);
    open_window("note-n1");  // even an open window stays where it is
    EXPECT_EQ(ok("reveal_note", {{"id", "n1"}}), (Json{{"shown", false}, {"location", row.location}}));
    EXPECT_FALSE(revealed("note-n1"));
    EXPECT_FALSE(revealed("board-b1"));
    EXPECT_TRUE(events().empty());
    // The note window is closed so the next row starts with it shut again.
    shell().close_window("note-n1");
  }
}

// Revealing reads the one note asked for, not the whole list: a row of another
// note that does not read cannot stand in its way.
TEST_F(Places, RevealingANoteReadsNoOtherNote) {
  put_open(sample_note("n1"));
  put(sample_note("broken"));
  // Storing text in the hidden column makes the "broken" row fail to read as a note.
  exec("UPDATE notes SET hidden = 'yes' WHERE id = 'broken'");
  EXPECT_EQ(ok("reveal_note", {{"id", "n1"}}), (Json{{"shown", true}, {"location", "Every desktop"}}));
  EXPECT_TRUE(revealed("note-n1"));
}

// For a note on a board it is the board window that is revealed and raised, while the note itself
// gets no revealed mark. The note-reveal announcement still names the note.
TEST_F(Places, RevealingAPinnedNoteFloatsItsBoard) {
  put(sample_board("b1"));
  Note note = sample_note("n1");
  note.boardId = "b1";
  put(note);
  open_window("board-b1");
  EXPECT_EQ(ok("reveal_note", {{"id", "n1"}}),
            (Json{{"shown", true}, {"location", "\xF0\x9F\x93\x8C Board b1"}}));
  EXPECT_TRUE(revealed("board-b1"));
  shell().drain();
  EXPECT_TRUE(windows().window(*shell().native_handle("board-b1"))->above);
  EXPECT_FALSE(revealed("note-n1"));
  EXPECT_EQ(announcements(), (std::vector<Announcement>{{"note-reveal", R"({"noteId":"n1"})", {}}}));
}

// A trashed note is reported just like an unknown id. A note whose board is missing fails with the
// board id instead, and none of these failures sends an event.
TEST_F(Places, RevealingFailsForUnknownTrashedOrBoardlessNotes) {
  Note trashed = sample_note("t1");
  trashed.deletedAt = 5;
  put(trashed);
  Note orphan = sample_note("n1");
  orphan.boardId = "gone";
  put(orphan);
  EXPECT_EQ(error("reveal_note", {{"id", "zz"}}), "note zz not found");
  EXPECT_EQ(error("reveal_note", {{"id", "t1"}}), "note t1 not found");
  EXPECT_EQ(error("reveal_note", {{"id", "n1"}}), "board gone not found");
  EXPECT_TRUE(events().empty());
}

// The note's desktop is listed but not current, and showing with here false leaves placement,
// desktop and position as they were. Only hidden is cleared and touchedAt is refreshed, and both
// are saved to the store. A window is opened and revealed.
TEST_F(Places, ShowingAHiddenNoteWhoseDesktopExistsKeepsItsPlace) {
  auto keys = two_desktops(0);
  Note note = sample_note("n1", 300, 200);
  note.placement = Placement::Desktop;
  note.desktop = keys[1];
  note.hidden = true;
  put(note);
  const std::int64_t start = now_ms();
  Note shown = note_of(ok("show_note", {{"id", "n1"}, {"here", false}}));
  Note want = note;
  want.hidden = false;
  want.touchedAt = shown.touchedAt;
  EXPECT_EQ(shown, want);
  EXPECT_GE(shown.touchedAt, start);
  EXPECT_EQ(stored("n1"), shown);
  ASSERT_TRUE(has_window("n1"));
  EXPECT_EQ(window_of("n1")->options.page, note_page_address("n1", 22, "slap"));
  EXPECT_TRUE(revealed("note-n1"));
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// A pinned note is unhidden in place: board, position and its links stay, and no note window
// opens. note-pinned is announced before data-changed.
TEST_F(Places, ShowingAPinnedNoteLeavesItOnItsBoard) {
  put(sample_board("b1"));
  Note note = sample_note("n1", 40, 60);
  note.boardId = "b1";
  note.hidden = true;
  put(note);
  put_link("l1", "b1", "n1", "n2");
  Note shown = note_of(ok("show_note", {{"id", "n1"}, {"here", false}}));
  EXPECT_EQ(shown.boardId, "b1");
  EXPECT_FALSE(shown.hidden);
  EXPECT_EQ(shown.x, 40);
  EXPECT_EQ(link_ids(), std::vector<std::string>{"l1"});
  EXPECT_FALSE(has_window("n1"));
  auto said = announcements();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], (Announcement{"note-pinned", R"({"boardId":"b1","noteId":"n1"})", {}}));
  EXPECT_EQ(said[1].event, "data-changed");
}

// two_desktops(1) makes Play current. In every row, even "board gone" with here false, the note
// leaves any board and lands on the current desktop at the same spot, (840, 800 / 3) for a cursor
// at (500, 400). Only links that touch n1 are deleted, so l2 survives.
TEST_F(Places, ShowingHereTakesANoteOffItsBoardOntoThisDesktopUnderTheCursor) {
  auto keys = two_desktops(1);
  screen().set_cursor(std::pair{500.0, 400.0});
  put(sample_board("b1"));
  struct Row {
    const char* what;
    std::optional<std::string> board;
    bool here;
  };
  const Row rows[] = {
      {"here from a board", "b1", true}, {"board gone", "gone", false}, {"loose, here", std::nullopt, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Note note = sample_note("n1", 40, 60, 7000);
    note.boardId = row.board;
    note.placement = Placement::All;
    put(note);
    put_link("l1", "b1", "n1", "n2");
    put_link("l2", "b1", "n2", "n3");
    Note shown = note_of(ok("show_note", {{"id", "n1"}, {"here", row.here}}));
    EXPECT_FALSE(shown.boardId);
    EXPECT_EQ(shown.placement, Placement::Desktop);
    EXPECT_EQ(shown.desktop, keys[1]);
    EXPECT_DOUBLE_EQ(shown.x, 840);
    EXPECT_DOUBLE_EQ(shown.y, 800.0 / 3);
    EXPECT_EQ(link_ids(), std::vector<std::string>{"l2"});
    EXPECT_TRUE(has_window("n1"));
    EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
    // Links and the window are cleared so each row starts from the same state.
    exec("DELETE FROM links");
    close_window(app(), note_label("n1"));
  }
}

TEST_F(Places, ShowingHereMovesAWindowThatIsAlreadyOpen) {
  Note note = put_open(sample_note("n1", 40, 60, 7000));
  // The window's outer corner sits 22 above and left of the note's place, (40 - 22, 60 - 22).
  ASSERT_EQ(window_of("n1")->outer, (PhysicalPoint{18, 38}));
  Settings plain;
  plain.effects = false;  // the window keeps the margin it was made with
  store_settings(core(), plain);
  ok("show_note", {{"id", "n1"}, {"here", true}});
  shell().drain();
  // After the move the open window follows the note's new place, still 22 off.
  EXPECT_EQ(window_of("n1")->outer, (PhysicalPoint{840 - 22, 800.0 / 3 - 22}));
}

// With no desktop marked current, the first one listed, Work, is taken.
TEST_F(Places, ShowingHereWithNoCurrentDesktopListedTakesTheFirstListedOne) {
  desktops_without_a_current_one();
  put(sample_note("n1"));
  Note shown = note_of(ok("show_note", {{"id", "n1"}, {"here", true}}));
  ASSERT_TRUE(shown.desktop);
  EXPECT_EQ(shown.desktop->label, "Work");
}

// Refusing UPDATE makes the save fail with "disk is full". Link deletion and the note update both
// stay undone, and no event is sent.
TEST_F(Places, AShowThatCannotDeleteTheStringsOrSaveChangesNothing) {
  put(sample_board("b1"));
  Note note = sample_note("n1", 40, 60);
  note.boardId = "b1";
  put(note);
  put_link("l1", "b1", "n1", "n2");
  refuse("UPDATE");
  EXPECT_EQ(error("show_note", {{"id", "n1"}, {"here", true}}), "disk is full");
  EXPECT_EQ(stored("n1"), note);
  EXPECT_EQ(link_ids(), std::vector<std::string>{"l1"});
  EXPECT_TRUE(events().empty());
}

// The failed window opening is the command's error, yet the note was already saved as shown and
// data-changed was sent.
TEST_F(Places, AShowWhoseWindowCannotOpenIsReportedAfterItIsStoredAndAnnounced) {
  Note note = sample_note("n1");
  note.hidden = true;
  put(note);
  shell().fail_next_create("no display");
  EXPECT_EQ(error("show_note", {{"id", "n1"}, {"here", false}}), "no display");
  EXPECT_FALSE(stored("n1")->hidden);
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// Hiding keeps the note's place and times, and only hidden changes. The window stays for 520 ms
// after the fly announcement, then closes.
TEST_F(Places, HidingSendsTheNoteFlyingAndClosesItsWindowAfterwards) {
  Note note = put_open(sample_note("n1"));
  EXPECT_EQ(ok("hide_note", {{"id", "n1"}}), nullptr);
  Note want = note;
  want.hidden = true;
  EXPECT_EQ(stored("n1"), want);  // place and times kept
  EXPECT_EQ(announcements(),
            (std::vector<Announcement>{{"note-leaving", R"({"noteId":"n1","kind":"fly"})", {}},
                                       {"data-changed", "null", {}}}));
  shell().advance(std::chrono::milliseconds(519));
  EXPECT_TRUE(has_window("n1"));
  shell().advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(has_window("n1"));
  EXPECT_EQ(error("hide_note", {{"id", "zz"}}), "note zz not found");
}

// Showing again 200 ms into the fly stops the pending close, so the window is still there long
// after.
TEST_F(Places, ShowingWithinTheFlyKeepsTheWindow) {
  put_open(sample_note("n1"));
  ok("hide_note", {{"id", "n1"}});
  shell().advance(std::chrono::milliseconds(200));
  ok("show_note", {{"id", "n1"}, {"here", false}});
  shell().advance(std::chrono::milliseconds(1000));
  EXPECT_TRUE(has_window("n1"));
}

// Going everywhere keeps the old desktop key and the touchedAt time, and reopens the window with
// an empty third page argument. Going back to one desktop takes the current one, Play, without
// changing updatedAt. Each change sends its own data-changed.
TEST_F(Places, EveryDesktopOrThisOne) {
  auto keys = two_desktops(1);
  Note note = sample_note("n1");
  note.placement = Placement::Desktop;
  note.desktop = keys[0];
  put(note);

  Note everywhere = note_of(ok("set_note_everywhere", {{"id", "n1"}, {"everywhere", true}}));
  EXPECT_EQ(everywhere.placement, Placement::All);
  EXPECT_EQ(everywhere.desktop, keys[0]);
  EXPECT_EQ(everywhere.touchedAt, note.touchedAt);
  EXPECT_TRUE(has_window("n1"));
  EXPECT_EQ(window_of("n1")->options.page, note_page_address("n1", 22, ""));

  Note here = note_of(ok("set_note_everywhere", {{"id", "n1"}, {"everywhere", false}}));
  EXPECT_EQ(here.placement, Placement::Desktop);
  EXPECT_EQ(here.desktop, keys[1]);
  EXPECT_EQ(here.updatedAt, note.updatedAt);
  EXPECT_EQ(events(), (std::vector<std::string>{"data-changed", "data-changed"}));
}

// With no current desktop, an existing key is kept even though it isn't listed. A note with no key
// gets the first listed desktop.
TEST_F(Places, OneDesktopWithNoCurrentDesktopListedKeepsTheOldKeyOrTakesTheFirst) {
  desktops_without_a_current_one();
  Note note = sample_note("n1");
  note.desktop = DesktopKey{"windows", "OLD", 2, "desktop", "Old"};
  put(note);
  EXPECT_EQ(note_of(ok("set_note_everywhere", {{"id", "n1"}, {"everywhere", false}})).desktop, note.desktop);

  put(sample_note("n2"));  // no key at all
  Note placed = note_of(ok("set_note_everywhere", {{"id", "n2"}, {"everywhere", false}}));
  ASSERT_TRUE(placed.desktop);
  EXPECT_EQ(placed.desktop->label, "Work");
}

// The key is matched and stored as listed now, so the stale label from the request is replaced.
// The move also unhides the note, keeps its position and scale, refreshes touchedAt and deletes
// its links.
TEST_F(Places, MovingToADesktopTakesTheKeyAsListedNow) {
  auto keys = two_desktops(0);
  Note note = sample_note("n1", 300, 200);
  note.hidden = true;
  put(note);
  put_link("l1", "b1", "n1", "n2");
  DesktopKey asked = keys[1];
  asked.label = "What it was called before";
  const std::int64_t start = now_ms();
  Note moved = note_of(ok("move_note_to_desktop", {{"id", "n1"}, {"desktop", desktop_key_to_json(asked)}}));
  EXPECT_EQ(moved.desktop, keys[1]);
  EXPECT_EQ(moved.placement, Placement::Desktop);
  EXPECT_FALSE(moved.hidden);
  EXPECT_EQ(moved.x, 300);
  EXPECT_EQ(moved.scale, 1);
  EXPECT_GE(moved.touchedAt, start);
  EXPECT_TRUE(link_ids().empty());
  EXPECT_TRUE(has_window("n1"));
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// A pinned note keeps its screen place, board origin plus position times zoom. Its scale becomes
// scale times zoom within [0.5, 3]: 2.5 * 1.5 = 3.75 gives 3, and 1 * 0.4 gives 0.5.
TEST_F(Places, MovingAPinnedNoteKeepsWhereAndHowBigItWasSeen) {
  auto keys = two_desktops(0);
  struct Row {
    double zoom, scale, want_scale;
  };
  const Row rows[] = {{2, 1, 2}, {1.5, 2.5, 3}, {0.4, 1, 0.5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.zoom);
    Board board = sample_board("b1", 100, 50);
    board.zoom = row.zoom;
    put(board);
    Note note = sample_note("n1", 40, 60);
    note.boardId = "b1";
    note.scale = row.scale;
    put(note);
    Note moved =
        note_of(ok("move_note_to_desktop", {{"id", "n1"}, {"desktop", desktop_key_to_json(keys[1])}}));
    EXPECT_FALSE(moved.boardId);
    EXPECT_DOUBLE_EQ(moved.x, 100 + 40 * row.zoom);
    EXPECT_DOUBLE_EQ(moved.y, 50 + 60 * row.zoom);
    EXPECT_DOUBLE_EQ(moved.scale, row.want_scale);
  }
}

// An unlisted desktop is refused without saving or announcing anything. A desktop argument that
// doesn't parse fails with the standard invalid-args prefix.
TEST_F(Places, MovingToADesktopThatIsGoneChangesNothing) {
  two_desktops(0);
  Note note = put(sample_note("n1"));
  EXPECT_EQ(error("move_note_to_desktop", {{"id", "n1"},
                                           {"desktop",
                                            {{"display", "windows"},
                                             {"uuid", "GONE"},
                                             {"index", 9},
                                             {"kind", "desktop"},
                                             {"label", "Old"}}}}),
            "that desktop no longer exists");
  EXPECT_EQ(stored("n1"), note);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(error("move_note_to_desktop", {{"id", "n1"}, {"desktop", {{"uuid", "x"}}}})
                .rfind("invalid args `desktop` for command `move_note_to_desktop`: ", 0),
            0u);
}

// When the note can't be saved, its links are kept as well.
TEST_F(Places, AMoveThatCannotSaveKeepsTheStrings) {
  auto keys = two_desktops(0);
  put(sample_note("n1"));
  put_link("l1", "b1", "n1", "n2");
  refuse("UPDATE");
  EXPECT_EQ(error("move_note_to_desktop", {{"id", "n1"}, {"desktop", desktop_key_to_json(keys[1])}}),
            "disk is full");
  EXPECT_EQ(link_ids(), std::vector<std::string>{"l1"});
}

// Both failed window openings come after the note was saved and data-changed was sent, and each
// failure is returned as the command's error.
TEST_F(Places, AMoveOrPlacementWhoseWindowCannotOpenIsStillAnnounced) {
  auto keys = two_desktops(0);
  put(sample_note("n1"));
  shell().fail_next_create("no display");
  EXPECT_EQ(error("move_note_to_desktop", {{"id", "n1"}, {"desktop", desktop_key_to_json(keys[0])}}),
            "no display");
  EXPECT_EQ(stored("n1")->desktop, keys[0]);
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
  shell().fail_next_create("no display");
  EXPECT_EQ(error("set_note_everywhere", {{"id", "n1"}, {"everywhere", true}}), "no display");
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

}  // namespace
}  // namespace quova::testing
