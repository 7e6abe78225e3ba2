// The trash: trashing, restoring, purging and emptying, with their windows,
// strings and announcements.

#include "notes/trash.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "model/record_json.h"
#include "note_commands_fixture.h"
#include "notes/note_spots.h"
#include "notes/note_windows.h"
#include "store/store.h"

namespace quova::testing {
namespace {

using Trash = NoteCommandsTest;

// The payload the trash expects with "note-leaving" when n1 is trashed or purged; the announcement
// is compared as a whole string, so key order and spacing must match what the command sends.
const std::string kCrumple = R"({"noteId":"n1","kind":"crumple"})";

// Trashing stamps deletedAt with a time no earlier than the call and changes no other field. It
// announces "note-leaving" with the crumple and then "data-changed". The window outlives the
// command by the crumple's length.
TEST_F(Trash, TrashingMarksTheNoteAndClosesItsWindowOnceTheCrumpleIsOver) {
  Note note = put_open(sample_note("n1"));
  const std::int64_t start = now_ms();
  EXPECT_EQ(ok("trash_note", {{"id", "n1"}}), nullptr);

  Note after = *stored("n1");
  ASSERT_TRUE(after.deletedAt);
  EXPECT_GE(*after.deletedAt, start);
  Note want = note;
  want.deletedAt = after.deletedAt;
  EXPECT_EQ(after, want);  // nothing else changes, updatedAt included
  EXPECT_EQ(announcements(),
            (std::vector<Announcement>{{"note-leaving", kCrumple, {}}, {"data-changed", "null", {}}}));

  // After 519 ms the window is still there and one more millisecond closes it, so the close lands
  // at exactly 520 ms after the trash.
  shell().advance(std::chrono::milliseconds(519));
  EXPECT_TRUE(has_window("n1"));
  shell().advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(has_window("n1"));
}

// Trashing a note that is already in the trash restamps deletedAt with the current time. n1
// (deletedAt 5) therefore ends above n2 (deletedAt 10), and list_trash puts the latest deletedAt
// first.
TEST_F(Trash, TrashingAgainMovesTheNoteToTheTopOfTheTrash) {
  Note old = sample_note("n1");
  old.deletedAt = 5;
  put(old);
  Note other = sample_note("n2");
  other.deletedAt = 10;
  put(other);
  ok("trash_note", {{"id", "n1"}});
  EXPECT_GT(*stored("n1")->deletedAt, 10);
  EXPECT_EQ(ok("list_trash")[0]["id"], "n1");
}

// An unknown id makes trash and restore fail with "note zz not found" and announce nothing. Purge
// answers null for the same id, so purging something already gone is not an error.
TEST_F(Trash, UnknownNotesCannotBeTrashedOrRestoredButPurgingOneIsNoError) {
  EXPECT_EQ(error("trash_note", {{"id", "zz"}}), "note zz not found");
  EXPECT_EQ(error("restore_note", {{"id", "zz"}}), "note zz not found");
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(ok("purge_note", {{"id", "zz"}}), nullptr);
}

// A loose desktop note comes back with deletedAt cleared and its x 300, y 200 and desktop kept.
// touchedAt is restamped and updatedAt is left alone. It opens a window whose page carries "slap",
// but the window is not revealed.
TEST_F(Trash, ARestoredLooseNoteComesBackWhereItWasWithTheSlapAndNoFocus) {
  auto keys = two_desktops(0);
  Note note = sample_note("n1", 300, 200);
  note.placement = Placement::Desktop;
  note.desktop = keys[0];
  put_open(note);
  ok("trash_note", {{"id", "n1"}});
  // 600 ms is past the 520 ms crumple, so the window is already closed when the restore runs and
  // any window seen afterwards was opened by the restore.
  shell().advance(std::chrono::milliseconds(600));
  ASSERT_FALSE(has_window("n1"));
  EXPECT_EQ(events(), (std::vector<std::string>{"note-leaving", "data-changed"}));

  // Taken before the restore, so touchedAt >= start shows the restore stamped it rather than
  // keeping the old value.
  const std::int64_t start = now_ms();
  EXPECT_EQ(ok("restore_note", {{"id", "n1"}}), nullptr);
  Note after = *stored("n1");
  EXPECT_FALSE(after.deletedAt);
  EXPECT_EQ(after.x, 300);
  EXPECT_EQ(after.y, 200);
  EXPECT_EQ(after.desktop, keys[0]);
  EXPECT_GE(after.touchedAt, start);
  EXPECT_EQ(after.updatedAt, note.updatedAt);
  auto window = window_of("n1");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->options.page, note_page_address("n1", 22, "slap"));
  EXPECT_FALSE(revealed(note_label("n1")));  // not floated, not focused
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// Each row shapes a trashed note that has nowhere to show. The restore moves it off its board onto
// keys[1] and centres it on the monitor under the cursor, offset by its creation step. For
// example, 7003 % 7 is 3, so the step-0 spot 840, 266.67 moves 3 × 14 = 42 px right and down to
// 882, 308.67. The row created at -1 takes step 6, the same spot as 7006.
TEST_F(Trash, ARestoredNoteThatWouldShowNowhereComesToTheMonitorUnderTheCursor) {
  auto keys = two_desktops(1);
  screen().set_cursor(std::pair{500.0, 400.0});
  struct Row {
    const char* what;
    std::function<void(Note&)> shape;
    std::int64_t created;
    double x, y;
  };
  // Centred across 1920 x 1040, a third of the free height down, 14 px per step.
  const Row rows[] = {
      {"desktop removed",
       [](Note& n) {
         // A key that names no listed desktop, so the note's desktop counts as removed.
         n.desktop = DesktopKey{"windows", "GONE", 9, "desktop", "Old"};
       },
       7000, 840, 266.6666666666667},
      {"no desktop key", [](Note& n) { n.desktop.reset(); }, 7003, 882, 308.6666666666667},
      {"placed hidden", [](Note& n) { n.placement = Placement::Hidden; }, 7006, 924, 350.6666666666667},
      {"created before 1970", [](Note& n) { n.desktop.reset(); }, -1, 924, 350.6666666666667},
      {"board gone, desktop gone",
       [](Note& n) {
         n.boardId = "gone";
         n.desktop.reset();
       },
       7001, 854, 280.6666666666667},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from an empty notes table, so put inserts a fresh n1 and no row sees another
    // row's note.
    exec("DELETE FROM notes");
    Note note = sample_note("n1", 5, 5, row.created);
    note.placement = Placement::Desktop;
    note.desktop = keys[0];
    row.shape(note);
    note.deletedAt = 50;
    put(note);
    ok("restore_note", {{"id", "n1"}});
    Note after = *stored("n1");
    // The board is dropped in every row, including the one whose board "gone" no longer exists.
    EXPECT_FALSE(after.boardId);
    EXPECT_EQ(after.placement, Placement::Desktop);
    EXPECT_EQ(after.desktop, keys[1]);
    EXPECT_DOUBLE_EQ(after.x, row.x);
    EXPECT_DOUBLE_EQ(after.y, row.y);
    EXPECT_TRUE(has_window("n1"));
    // Closing the window here keeps the next row's has_window check about that row's own restore.
    close_window(app(), note_label("n1"));
  }
}

// The board is missing but keys[1] is still listed, so only the board is dropped. The note keeps
// its desktop and its x 40, y 60, and gets a window.
TEST_F(Trash, ANoteWhoseBoardIsGoneComesBackLooseAtItsOldNumbersWhenItsDesktopStillExists) {
  auto keys = two_desktops(0);
  Note note = sample_note("n1", 40, 60);
  note.boardId = "gone";
  note.placement = Placement::Desktop;
  note.desktop = keys[1];
  note.deletedAt = 50;
  put(note);
  ok("restore_note", {{"id", "n1"}});
  Note after = *stored("n1");
  EXPECT_FALSE(after.boardId);
  EXPECT_EQ(after.desktop, keys[1]);
  EXPECT_EQ(after.x, 40);
  EXPECT_EQ(after.y, 60);
  EXPECT_TRUE(has_window("n1"));
}

// With its board present, the note goes back onto b1 at its old x and with hidden cleared. No
// window opens, link l1 stays, and only "data-changed" is announced.
TEST_F(Trash, ANoteWhoseBoardExistsGoesBackOnItWithoutAWindow) {
  put(sample_board("b1"));
  Note note = sample_note("n1", 40, 60);
  note.boardId = "b1";
  note.hidden = true;  // hidden before it was trashed: it comes back visible
  note.deletedAt = 50;
  put(note);
  put_link("l1", "b1", "n1", "n2");
  ok("restore_note", {{"id", "n1"}});
  Note after = *stored("n1");
  EXPECT_EQ(after.boardId, "b1");
  EXPECT_FALSE(after.hidden);
  EXPECT_EQ(after.x, 40);
  EXPECT_FALSE(has_window("n1"));
  EXPECT_EQ(link_ids(), std::vector<std::string>{"l1"});  // its strings come back with it
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// restore_note also works on a note that was never trashed: it clears hidden and opens the window.
TEST_F(Trash, RestoringAHiddenLiveNoteShowsIt) {
  Note note = sample_note("n1");
  note.hidden = true;
  put(note);
  ok("restore_note", {{"id", "n1"}});
  EXPECT_FALSE(stored("n1")->hidden);
  EXPECT_TRUE(has_window("n1"));
}

// The note is stored as live and "data-changed" is announced before the window is created, so a
// failed create still leaves it restored. The shell's text "no display" becomes the command's
// error.
TEST_F(Trash, ARestoreWhoseWindowCannotOpenIsReportedAfterItIsStoredAndAnnounced) {
  Note note = sample_note("n1");
  note.deletedAt = 50;
  put(note);
  shell().fail_next_create("no display");
  EXPECT_EQ(error("restore_note", {{"id", "n1"}}), "no display");
  EXPECT_FALSE(stored("n1")->deletedAt);
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// With no current desktop in the list, the restored note takes the first listed desktop, whose
// label here is "Work".
TEST_F(Trash, WithNoCurrentDesktopListedARestoredNoteTakesTheFirstListedOne) {
  desktops_without_a_current_one();
  Note note = sample_note("n1");
  note.placement = Placement::Hidden;
  note.deletedAt = 50;
  put(note);
  ok("restore_note", {{"id", "n1"}});
  ASSERT_TRUE(stored("n1")->desktop);
  EXPECT_EQ(stored("n1")->desktop->label, "Work");
}

// Purging deletes the note row and every link with n1 at either end (l1 as a, l2 as b), keeping
// l3. It announces the same pair as trashing, and the window closes after the crumple.
TEST_F(Trash, PurgingDeletesTheNoteAndItsStringsThenSendsItAway) {
  put(sample_board("b1"));
  Note note = sample_note("n1");
  put_open(note);
  put(sample_note("n2"));
  put(sample_note("n3"));
  put_link("l1", "b1", "n1", "n2");
  put_link("l2", "b1", "n3", "n1");
  put_link("l3", "b1", "n2", "n3");
  EXPECT_EQ(ok("purge_note", {{"id", "n1"}}), nullptr);  // a live note can be purged directly
  EXPECT_FALSE(stored("n1"));
  EXPECT_EQ(link_ids(), std::vector<std::string>{"l3"});
  EXPECT_EQ(announcements(),
            (std::vector<Announcement>{{"note-leaving", kCrumple, {}}, {"data-changed", "null", {}}}));
  shell().advance(std::chrono::milliseconds(520));
  EXPECT_FALSE(has_window("n1"));
}

// With deletes refused, the purge fails with "disk is full". Both the note and its link remain,
// and no crumple is sent. The window is still open well past the 520 ms a crumple would take.
TEST_F(Trash, APurgeThatFailsDeletesNothingAndSendsNothing) {
  put_open(sample_note("n1"));
  put(sample_note("n2"));
  put_link("l1", "b1", "n1", "n2");
  refuse("DELETE");
  EXPECT_EQ(error("purge_note", {{"id", "n1"}}), "disk is full");
  EXPECT_TRUE(stored("n1"));
  EXPECT_EQ(link_ids(), std::vector<std::string>{"l1"});  // the strings were not deleted alone
  EXPECT_TRUE(events().empty());                          // no crumple for a note that stays
  shell().advance(std::chrono::milliseconds(600));
  EXPECT_TRUE(has_window("n1"));
}

// empty_trash returns how many trashed notes it deleted: 2 here. The two live notes stay. A link
// goes if either end is trashed, so live-trashed and trashed-live go and live-live stays.
// "data-changed" is sent even by a second call that deletes 0.
TEST_F(Trash, EmptyingDeletesTrashedNotesAndTheirStringsOnly) {
  put(sample_note("live1"));
  put(sample_note("live2"));
  for (const char* id : {"t1", "t2"}) {
    Note trashed = sample_note(id);
    trashed.deletedAt = 5;
    put(trashed);
  }
  put_link("live-live", "b1", "live1", "live2");
  put_link("live-trashed", "b1", "live1", "t1");
  put_link("trashed-live", "b1", "t2", "live2");
  EXPECT_EQ(ok("empty_trash"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM notes"), 2);
  EXPECT_EQ(link_ids(), std::vector<std::string>{"live-live"});
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});

  EXPECT_EQ(ok("empty_trash"), 0);
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// A refused delete leaves the link that touches the trashed note and sends no announcement.
TEST_F(Trash, AnEmptyingThatFailsKeepsEveryStringAndSendsNothing) {
  put(sample_note("live1"));
  Note trashed = sample_note("t1");
  trashed.deletedAt = 5;
  put(trashed);
  put_link("l1", "b1", "live1", "t1");
  refuse("DELETE");
  EXPECT_EQ(error("empty_trash"), "disk is full");
  EXPECT_EQ(link_ids(), std::vector<std::string>{"l1"});
  EXPECT_TRUE(events().empty());
}

// creation_step is a floored remainder, so negative times still give 0 to 6. For example -8 = -2 ×
// 7 + 6 gives 6, and -1 and INT64_MIN give 6 as well.
TEST(CreationStep, IsARemainderFromZeroToSixForEveryTime) {
  const std::pair<std::int64_t, int> rows[] = {{0, 0},  {6, 6},  {7, 0},  {1700000000003, 1700000000003 % 7},
                                               {-1, 6}, {-7, 0}, {-8, 6}, {INT64_MIN, 6}};
  for (const auto& [time, step] : rows) EXPECT_EQ(creation_step(time), step) << time;
}

// default_note_spot drops the board, sets Desktop placement and the given desktop, and leaves
// hidden alone. It centres the note on the work area and then offsets it 14 px per step. In the
// 250 × 250 row the centred spot is x 5, y 10/3. Step 6 adds 84, and the spot is pushed back to
// 10, 10, the furthest a 240 px note fits. Without a work area, x 5 and y 6 are kept.
TEST(DefaultNoteSpot, TakesTheNoteOffItsBoardOntoTheGivenDesktopAndTheWorkArea) {
  const DesktopKey here{"windows", "A", 1, "desktop", "Desktop 1"};
  struct Row {
    const char* what;
    std::optional<WorkArea> area;
    const char* shape;
    bool collapsed;
    std::int64_t created;
    double x, y;
  };
  const Row rows[] = {
      {"centred, step 0", WorkArea{0, 0, 1920, 1040}, "square", false, 0, 840, 800.0 / 3},
      {"step 6", WorkArea{0, 0, 1920, 1040}, "square", false, 6, 924, 800.0 / 3 + 84},
      {"second monitor", WorkArea{1920, 100, 1280, 700}, "wide", false, 2, 1920 + 472 + 28,
       100 + 500.0 / 3 + 28},
      {"folded", WorkArea{0, 0, 1920, 1040}, "square", true, 0, 912, 944.0 / 3},
      {"larger than the area", WorkArea{0, 0, 200, 200}, "square", false, 3, 0, 0},
      {"offset pushed back inside", WorkArea{0, 0, 250, 250}, "square", false, 6, 10, 10},
      {"no monitor: place kept", std::nullopt, "square", false, 6, 5, 6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Note note = sample_note("n1", 5, 6, row.created);
    note.boardId = "b1";
    note.placement = Placement::Hidden;
    note.hidden = true;
    note.shape = row.shape;
    note.collapsed = row.collapsed;
    default_note_spot(note, NoteSpotContext{{0, 0}, row.area, here});
    EXPECT_FALSE(note.boardId);
    EXPECT_EQ(note.placement, Placement::Desktop);
    EXPECT_EQ(note.desktop, here);
    EXPECT_TRUE(note.hidden);  // left to the caller
    EXPECT_DOUBLE_EQ(note.x, row.x);
    EXPECT_DOUBLE_EQ(note.y, row.y);
  }
}

// after_restore_window keeps a window only for a note that is loose, visible and live. In the
// pinned, hidden and trashed rows, the window that put_open opened is gone after the queued work
// drains.
TEST_F(Trash, AfterRestoreOpensOnlyALooseVisibleLiveNote) {
  struct Row {
    const char* what;
    std::function<void(Note&)> shape;
    bool window;
  };
  const Row rows[] = {
      {"loose and live", [](Note&) {}, true},
      {"pinned", [](Note& n) { n.boardId = "b1"; }, false},
      {"hidden", [](Note& n) { n.hidden = true; }, false},
      {"trashed", [](Note& n) { n.deletedAt = 5; }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Note note = put_open(sample_note("n1"));
    row.shape(note);
    after_restore_window(app(), note);
    shell().drain();
    EXPECT_EQ(has_window("n1"), row.window);
    if (row.window) {  // the window opened earlier is kept, not reopened
      EXPECT_EQ(window_of("n1")->options.page, note_page_address("n1", 22, ""));
    }
    close_window(app(), note_label("n1"));
  }
}

}  // namespace
}  // namespace quova::testing
