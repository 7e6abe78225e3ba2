// Notes onto boards and off them: pinning, moving on a board, taking off,
// tearing off and deleting a board, through the commands.

#include <gtest/gtest.h>

#include <filesystem>

#include "note_commands_fixture.h"
#include "model/record_json.h"
#include "store/store.h"
#include "support/stored_places.h"

namespace quova::testing {
namespace {

// board_with_zoom stores a sample board at the given zoom and opens its "board-<id>" window only
// when none is open yet, because tests that wipe the tables between rows still have the window
// from the row before. It returns the board as built, so tests can read its x and y.
struct Pins : NoteCommandsTest {
  Board board_with_zoom(const std::string& id, double zoom) {
    Board board = sample_board(id, 200, 100);
    board.zoom = zoom;
    put(board);
    if (!shell().has_window("board-" + id)) open_window("board-" + id);
    return board;
  }
  // pinned stores a sample note on board_id at the board-unit place x, y with the given scale, and
  // returns what put hands back.
  Note pinned(const std::string& id, const std::string& board_id, double x, double y, double scale = 1) {
    Note note = sample_note(id, x, y);
    note.boardId = board_id;
    note.scale = scale;
    return put(note);
  }
};

TEST_F(Pins, APinnedNoteKeepsItsSizeOnTheScreenAndLosesItsStrings) {
  struct Row {
    const char* what;
    double from_zoom;  // 0: from the desktop
    double scale, to_zoom, want;
  };
  // Each want is scale times the zoom the note came from (1 on the desktop) over the zoom it goes
  // to: 1 x 1 / 2 = 0.5 and 1 x 2 / 1 = 2. For zoom 0.3 that gives 3.33, but the row wants 3, so
  // the result is held at 3.
  const Row rows[] = {
      {"from the desktop to zoom 2", 0, 1, 2, 0.5},
      {"from the desktop to zoom 0.3", 0, 1, 0.3, 3},
      {"from a zoom 2 board to zoom 1", 2, 1, 1, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Wiping every table keeps one row's notes, boards and links out of the next row.
    exec("DELETE FROM notes; DELETE FROM boards; DELETE FROM links");
    board_with_zoom("to", row.to_zoom);
    if (row.from_zoom > 0) {
      board_with_zoom("from", row.from_zoom);
      pinned("n", "from", 50, 50, row.scale);
    } else {
      Note loose = sample_note("n");
      loose.scale = row.scale;
      put_open(loose);
    }
    // A link l that involves n. Pinning n onto another board must drop it, so link_ids comes back
    // empty.
    put_link("l", "to", "n", "other");
    // Draining the events here leaves only those raised by the pin for the check below.
    events();
    const Json note = ok("pin_note_to_board", {{"id", "n"}, {"boardId", "to"}});
    EXPECT_NEAR(note.at("scale").get<double>(), row.want, 1e-12);
    EXPECT_EQ(note.at("boardId"), "to");
    EXPECT_EQ(note.at("updatedAt"), 1000);  // pinning is no edit
    // Once on a board, the note no longer has a window of its own.
    EXPECT_FALSE(has_window("n"));
    EXPECT_TRUE(link_ids().empty());
    EXPECT_EQ(events(), (std::vector<std::string>{"data-changed", "note-pinned"}));
  }
}

// Pinned onto the board it is already on, the note moves from 38, 62 to 68, 88. Its board does not
// change, so its link l stays.
TEST_F(Pins, PinnedAgainOnItsBoardANoteGoesToTheFreeSpotAndKeepsItsStrings) {
  board_with_zoom("b", 1);
  pinned("n", "b", 38, 62);
  put_link("l", "b", "n", "m");
  const Json note = ok("pin_note_to_board", {{"id", "n"}, {"boardId", "b"}});
  EXPECT_EQ(note.at("x"), 68);
  EXPECT_EQ(note.at("y"), 88);
  EXPECT_EQ(link_ids(), (std::vector<std::string>{"l"}));
}

// With the board at zoom 2, a move to -50, -50 is held at 7, 7 inside the board; the command
// answers null and raises no event. A note on no board is refused with an error.
TEST_F(Pins, MovingOnTheBoardIsClampedInsideTheFrame) {
  board_with_zoom("b", 2);
  pinned("n", "b", 100, 100);
  events();
  EXPECT_EQ(ok("move_note_on_board", {{"id", "n"}, {"x", -50}, {"y", -50}}), nullptr);
  EXPECT_EQ(stored("n")->x, 7);
  EXPECT_EQ(stored("n")->y, 7);
  EXPECT_TRUE(events().empty());
  put(sample_note("loose"));
  EXPECT_EQ(error("move_note_on_board", {{"id", "loose"}, {"x", 1}, {"y", 1}}), "note isn't on a board");
}

// The board is at zoom 1.5 and the note at 100, 40 with scale 2. On the desktop its scale becomes
// 2 x 1.5 = 3, and its place is where the board drew it: board.x + 100 x 1.5 = board.x + 150 and
// board.y + 40 x 1.5 = board.y + 60, then 30 further along each axis.
TEST_F(Pins, TakenOffANoteLandsBesideWhereItWasDrawnWithItsWindow) {
  Board board = board_with_zoom("b", 1.5);
  pinned("n", "b", 100, 40, 2);
  put_link("l", "b", "n", "m");
  const Json note = ok("take_note_off_board", {{"id", "n"}});
  EXPECT_EQ(note.at("boardId"), nullptr);
  EXPECT_EQ(note.at("scale"), 3);
  EXPECT_EQ(note.at("x"), board.x + 150 + 30);
  EXPECT_EQ(note.at("y"), board.y + 60 + 30);
  EXPECT_EQ(note.at("placement"), "all");
  ASSERT_TRUE(window_of("n"));
  EXPECT_NE(window_of("n")->options.page.find("enter=slap"), std::string::npos);
  EXPECT_TRUE(link_ids().empty());

  // A note that is not on a board comes back just as it was stored, and nothing is raised.
  put(sample_note("loose"));
  events();
  EXPECT_EQ(ok("take_note_off_board", {{"id", "loose"}}), note_to_json(*stored("loose")));
  EXPECT_TRUE(events().empty());
}

// Torn off, the note's corner sits at the pointer less the grab offset: 900 - 30 = 870 and 500 -
// 10 = 490. Its window enters with lift, and note-n is marked as dragging.
TEST_F(Pins, TornOffANoteFollowsThePointerFromWhereItWasGrabbed) {
  board_with_zoom("b", 0.8);
  pinned("n", "b", 100, 40, 0.5);
  // The fake screen reports the primary button as held, as it is during a drag.
  screen().set_primary_button(true);
  const Json note = ok("tear_off_note", {{"id", "n"}, {"sx", 900}, {"sy", 500}, {"dx", 30}, {"dy", 10}});
  EXPECT_EQ(note.at("scale"), 0.5);  // 0.4 raised to the least scale
  EXPECT_EQ(note.at("x"), 870);
  EXPECT_EQ(note.at("y"), 490);
  ASSERT_TRUE(window_of("n"));
  EXPECT_NE(window_of("n")->options.page.find("enter=lift"), std::string::npos);
  EXPECT_TRUE(core().with_ui([](UiState& ui) { return ui.dragging.count("note-n") > 0; }));
}

// With keep, the board is at zoom 2, so n1 at 10, 20 lands at board.x + 20, board.y + 40 with
// scale 1 x 2 = 2 and gets a window. Without keep, all three notes go to the trash with their
// board cleared. In both cases only the links on board b are removed.
TEST_F(Pins, ADeletedBoardLeavesItsNotesWhereTheyWereDrawnOrInTheTrash) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    exec("DELETE FROM notes; DELETE FROM boards; DELETE FROM links");
    Board board = board_with_zoom("b", 2);
    pinned("n1", "b", 10, 20);
    pinned("n2", "b", 30, 40);
    Note hidden = sample_note("n3", 50, 60);
    hidden.boardId = "b";
    hidden.hidden = true;
    put(hidden);
    put_link("l1", "b", "n1", "n2");
    put_link("l2", "other", "x", "y");
    ok("delete_board", {{"id", "b"}, {"keepNotes", keep}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM boards"), 0);
    EXPECT_EQ(link_ids(), (std::vector<std::string>{"l2"}));
    EXPECT_FALSE(shell().has_window("board-b"));
    if (keep) {
      EXPECT_EQ(stored("n1")->x, board.x + 20);
      EXPECT_EQ(stored("n1")->y, board.y + 40);
      EXPECT_EQ(stored("n1")->scale, 2);
      EXPECT_FALSE(stored("n1")->boardId);
      EXPECT_TRUE(has_window("n1"));
      EXPECT_FALSE(has_window("n3"));  // hidden stays hidden
      EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE deleted_at IS NOT NULL"), 0);
    } else {
      EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE deleted_at IS NOT NULL"), 3);
      EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE board_id IS NOT NULL"), 0);  // the board is gone
      EXPECT_EQ(stored("n1")->x, 10);  // still in board units
      EXPECT_FALSE(has_window("n1"));
    }
  }
}

TEST_F(Pins, ADeleteThatFailsChangesNoNote) {
  board_with_zoom("b", 1);
  pinned("n1", "b", 10, 20);
  // A trigger makes SQLite abort every delete on boards. The command's error carries the trigger's
  // message, the note keeps its board and stays out of the trash, and the board's window stays
  // open.
  exec("CREATE TRIGGER no_board_delete BEFORE DELETE ON boards BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_NE(error("delete_board", {{"id", "b"}, {"keepNotes", false}}).find("refused"), std::string::npos);
  EXPECT_FALSE(stored("n1")->deletedAt);
  EXPECT_EQ(stored("n1")->boardId, "b");
  EXPECT_TRUE(shell().has_window("board-b"));
}

// Places from the far ends of what a double holds: each sum or product may
// overflow, and a place that became infinity would refuse every later backup.
TEST_F(Pins, PlacesComputedFromExtremeInputsStayFiniteAndBackupsStillWork) {
  // This is close to the largest finite double (about 1.797e308), so adding two such values, or
  // multiplying one by more than about 1.06, gives infinity.
  constexpr double kHuge = 1.7e308;
  struct Case {
    const char* command;
    Json args;
  };
  const Case cases[] = {
      {"tear_off_note", {{"id", "n"}, {"sx", kHuge}, {"sy", -kHuge}, {"dx", -kHuge}, {"dy", kHuge}}},
      {"take_note_off_board", {{"id", "n"}}},
      {"delete_board", {{"id", "b"}, {"keepNotes", true}}},
      {"move_note_to_desktop", {{"id", "n"}, {"desktop", nullptr}}},
      {"resize_board", {{"id", "b"}, {"w", kHuge}, {"h", kHuge}, {"proportional", true}}},
      {"resize_board", {{"id", "b"}, {"w", kHuge}, {"h", kHuge}, {"proportional", false}}},
  };
  const auto desktops = two_desktops();
  const std::filesystem::path file = db_path().parent_path() / "after.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    exec("DELETE FROM notes; DELETE FROM boards; DELETE FROM links");
    // What an older version could store: a board far out and wide, a note far out on it.
    Board board = sample_board("b", kHuge, -kHuge);
    board.zoom = 3;
    board.w = kHuge;
    board.h = kHuge;
    if (std::string(c.command) == "resize_board") {
      // Scaled up ten times from the smallest zoom, a side this long overflows.
      board.zoom = 0.3;
      board.h = 240;
    }
    put(board);
    // The note sits at the same far place, in board units, on the far board.
    pinned("n", "b", kHuge, -kHuge);
    Json args = c.args;
    // The null desktop is filled in with the first desktop's key.
    if (args.contains("desktop")) args["desktop"] = desktop_key_to_json(desktops[0]);
    // The command is sent as if from the dashboard window; drain then runs whatever work it
    // posted.
    shell().invoke("dashboard", c.command, args);
    shell().drain();
    EXPECT_EQ(support::rows_with_infinite_places(core()), 0);
    auto written = shell().invoke("dashboard", "backup_to_file", {{"path", file.string()}});
    EXPECT_TRUE(written && written->ok) << (written ? written->body : "no answer");
  }
}

// SQLite reads the literal 9e999 as infinity, so the row holds plus and minus infinity. Reading it
// yields plus and minus 1e9, the backup counts the note, and its window is placed inside the one
// work area.
TEST_F(Pins, ARowAnOlderVersionLeftInfiniteReadsAsFarOutAndItsWindowComesBackOnScreen) {
  screen().set_monitors(std::vector<Monitor>{{"M", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}});
  put(sample_note("lost"));
  exec("UPDATE notes SET x = 9e999, y = -9e999 WHERE id = 'lost'");
  const Note read = *stored("lost");
  EXPECT_EQ(read.x, 1e9);
  EXPECT_EQ(read.y, -1e9);
  EXPECT_EQ(ok("backup_to_file", {{"path", (db_path().parent_path() / "b.json").string()}}).at("notes"), 1);
  ok("show_note", {{"id", "lost"}, {"here", false}});
  shell().drain();
  ASSERT_TRUE(window_of("lost"));
  const FakeWindow window = *window_of("lost");
  // Within the work area, but for the window's see-through margin.
  EXPECT_GE(window.options.x, -22);
  EXPECT_LE(window.options.x + window.options.width, 1920 + 22);
  EXPECT_GE(window.options.y, -22);
  EXPECT_LE(window.options.y + window.options.height, 1040 + 22);
}

}  // namespace
}  // namespace quova::testing
