// Making notes: fields from the settings, and where a new note lands.

#include "notes/create_note.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "model/record_json.h"
#include "note_commands_fixture.h"
#include "notes/note_windows.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova::testing {
namespace {

using CreateNote = NoteCommandsTest;

// The lookup matches exactly: "Fountain" and the empty pen fall through to black, just like any
// pen not in the table.
TEST(PenInk, EachPenHasItsOwnInkAndEveryOtherPenWritesBlack) {
  const std::pair<const char*, const char*> rows[] = {
      {"handwriting", "graphite"}, {"blockcaps", "graphite"}, {"ballpoint", "blue"}, {"pencil", "pencil"},
      {"fountain", "navy"},        {"sharpie", "black"},      {"marker", "black"},   {"typewriter", "black"},
      {"clean", "black"},          {"Fountain", "black"},     {"", "black"},
  };
  for (const auto& [pen, ink] : rows) EXPECT_EQ(pen_ink(pen), ink) << pen;
}

// An empty defaultInk means the pen's own ink, so fountain gives navy. A set ink wins, so fountain
// with red gives red. Everything else not taken from settings starts blank or neutral.
TEST_F(CreateNote, TakesItsLookFromTheSettings) {
  struct Row {
    const char* pen;
    const char* ink;
    const char* want_ink;
  };
  const Row rows[] = {{"sharpie", "", "black"}, {"fountain", "", "navy"}, {"fountain", "red", "red"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pen + std::string("/") + row.ink);
    Settings settings;
    settings.defaultColor = "sky";
    settings.defaultPen = row.pen;
    settings.defaultInk = row.ink;
    settings.defaultTextSize = "L";
    settings.defaultShape = "tall";
    settings.defaultPaper = "grid";
    store_settings(core(), settings);

    // The time is taken before the command, so createdAt must fall within it. updatedAt and
    // touchedAt must equal createdAt exactly.
    const std::int64_t before = now_ms();
    Note note = note_of(ok("new_note", {{"loose", true}}));
    EXPECT_EQ(note.ink, row.want_ink);
    EXPECT_EQ(note.color, "sky");
    EXPECT_EQ(note.pen, row.pen);
    EXPECT_EQ(note.textSize, "L");
    EXPECT_EQ(note.shape, "tall");
    EXPECT_EQ(note.paper, "grid");
    EXPECT_EQ(note.content, "");
    EXPECT_EQ(note.doodle, "");
    EXPECT_EQ(note.scale, 1.0);
    EXPECT_FALSE(note.hidden || note.collapsed || note.boardId || note.layer || note.deletedAt ||
                 note.monitor);
    EXPECT_EQ(note.placement, Placement::Desktop);
    EXPECT_GE(note.createdAt, before);
    EXPECT_EQ(note.updatedAt, note.createdAt);
    EXPECT_EQ(note.touchedAt, note.createdAt);
    // The note in the reply must match the stored row field for field.
    EXPECT_EQ(stored(note.id), note);
  }
}

// With the one 1920×1080 monitor and work area ending at 1040, a square note at cursor (500,400)
// lands at (380,376), 120 left and 24 up. At (1910,1070) it is held at 1680 = 1920 − 240 and 800 =
// 1040 − 240. A wide note shifts 168 left. With no monitor the cursor point is used as is.
TEST_F(CreateNote, ALooseNoteLandsUnderTheCursorInsideTheWorkArea) {
  struct Row {
    const char* shape;
    std::optional<std::pair<double, double>> cursor;
    bool monitors;
    double x, y;
  };
  const Row rows[] = {
      {"square", std::pair{500.0, 400.0}, true, 380, 376},
      {"square", std::pair{10.0, 10.0}, true, 0, 0},
      {"square", std::pair{1910.0, 1070.0}, true, 1680, 800},  // pushed left and up, off the panel
      {"wide", std::pair{500.0, 400.0}, true, 332, 376},
      {"square", std::pair{500.0, 400.0}, false, 500, 400},  // no monitor: at the cursor
      {"square", std::nullopt, true, 80, 176},               // no cursor: (200, 200)
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.shape) + " " + std::to_string(row.x) + "," + std::to_string(row.y));
    Settings settings;
    settings.defaultShape = row.shape;
    store_settings(core(), settings);
    screen().set_cursor(row.cursor);
    if (!row.monitors) screen().set_monitors(std::nullopt);
    Note note = note_of(ok("new_note", nullptr));
    EXPECT_EQ(note.x, row.x);
    EXPECT_EQ(note.y, row.y);
    // The monitor is restored after each row, because the no-monitor row removed it and later rows
    // expect the standard work area.
    screen().set_monitors(
        std::vector<Monitor>{Monitor{"fake-0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0}});
  }
}

// two_desktops(1) makes the second key current, so that is the desktop a loose note takes. A loose
// note raises only data-changed, with no note-pinned.
TEST_F(CreateNote, ALooseNoteGetsItsWindowInFrontWithTheSlapAndOnlyDataChanged) {
  auto keys = two_desktops(1);
  screen().set_cursor(std::pair{500.0, 400.0});
  Note note = note_of(ok("new_note", {{"boardId", nullptr}, {"at", nullptr}, {"loose", false}}));

  EXPECT_EQ(note.desktop, keys[1]);  // the current desktop
  auto window = window_of(note.id);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->options.page, note_page_address(note.id, 22, "slap"));
  EXPECT_TRUE(revealed(note_label(note.id)));  // floated for a moment
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// With no current desktop the first listed desktop is used. list_notes then reports the note as
// "elsewhere", which shows its desktop key is still one that is known.
TEST_F(CreateNote, WithNoCurrentDesktopListedTheNoteTakesTheFirstListedOne) {
  desktops_without_a_current_one();
  Note note = note_of(ok("new_note", nullptr));
  ASSERT_TRUE(note.desktop);
  EXPECT_EQ(note.desktop->label, "Work");
  EXPECT_EQ(ok("list_notes")[0]["status"], "elsewhere");  // listed where it is, not "missing"
}

// The note row and the data-changed event already exist when the window fails. The command returns
// the window error but does not undo the insert.
TEST_F(CreateNote, AWindowThatCannotOpenIsReportedButTheListsStillLearnOfTheNote) {
  shell().fail_next_create("no display");
  EXPECT_EQ(error("new_note", nullptr), "no display");
  EXPECT_EQ(count("SELECT count(*) FROM notes"), 1);
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// Settings are read before anything is stored. An unreadable settings table stops the command with
// no row and no event.
TEST_F(CreateNote, SettingsThatCannotBeReadCreateNothing) {
  exec("DROP TABLE settings");
  EXPECT_NE(error("new_note", nullptr), "");
  EXPECT_EQ(count("SELECT count(*) FROM notes"), 0);
  EXPECT_TRUE(events().empty());
}

// Which board takes a note made with no board named, by the cursor.
TEST_F(CreateNote, ChoosesTheTopQualifyingBoardUnderTheCursor) {
  // Both boards contain the cursor at (700,400) by default. A board qualifies only if it is not
  // collapsed, not Hidden, and, when placed on a desktop, that desktop is the current one. Among
  // qualifying boards the later one in sort order wins.
  auto keys = two_desktops(0);
  struct Row {
    const char* what;
    std::function<void(std::vector<Board>&)> shape;  // changes the two boards
    bool loose;
    std::optional<std::string> want;
  };
  const Row rows[] = {
      {"both qualify: the later one in sort order", [](std::vector<Board>&) {}, false, "b2"},
      {"the later one folded", [](std::vector<Board>& b) { b[1].collapsed = true; }, false, "b1"},
      {"the later one on the other desktop",
       [&](std::vector<Board>& b) {
         b[1].placement = Placement::Desktop;
         b[1].desktop = keys[1];
       },
       false, "b1"},
      {"the later one on this desktop",
       [&](std::vector<Board>& b) {
         b[1].placement = Placement::Desktop;
         b[1].desktop = keys[0];
       },
       false, "b2"},
      {"both folded or off the desktop",
       [](std::vector<Board>& b) {
         b[0].placement = Placement::Hidden;
         b[1].collapsed = true;
       },
       false, std::nullopt},
      {"the later one's desktop is gone",
       [&](std::vector<Board>& b) {
         b[0].collapsed = true;
         b[1].placement = Placement::Desktop;
         b[1].desktop = DesktopKey{"windows", "GONE", 9, "desktop", "Old"};
       },
       false, std::nullopt},
      {"the later one ends left of the cursor", [](std::vector<Board>& b) { b[1].w = 400; }, false, "b1"},
      {"loose asked for", [](std::vector<Board>&) {}, true, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    exec("DELETE FROM boards; DELETE FROM notes");
    std::vector<Board> boards{sample_board("b1", 100, 100, 1), sample_board("b2", 300, 200, 2)};
    row.shape(boards);
    for (const auto& b : boards) put(b);
    screen().set_cursor(std::pair{700.0, 400.0});  // inside both unless changed
    Note note = note_of(ok("new_note", {{"loose", row.loose}}));
    EXPECT_EQ(note.boardId, row.want);
    // A note pinned to a board gets no window of its own. Only a note left loose does.
    EXPECT_EQ(has_window(note.id), !row.want);
  }
}

// A note is placed with its top strip centred 20 units above the point. The cursor (500,250) on
// the board at (100,100) is board point (400,150), and 400 − 120 and 150 − 20 give (280,130). At
// zoom 2 the point is (200,75), giving (80,55). A board named but not under the cursor sends the
// note to the free spot.
TEST_F(CreateNote, OnABoardTheNoteGoesAtThePointUnderTheCursorOrToTheFreeSpot) {
  struct Row {
    const char* what;
    Json args;
    std::pair<double, double> cursor;
    double zoom;
    double x, y;
  };
  const Row rows[] = {
      // The note's top strip centred on the point, 20 units above it.
      {"at a point", {{"boardId", "b1"}, {"at", {300, 200}}}, {0, 0}, 1, 180, 180},
      {"at a point near the corner", {{"boardId", "b1"}, {"at", {630, 430}}}, {0, 0}, 1, 386, 186},
      {"at a point on a zoomed board", {{"boardId", "b1"}, {"at", {100, 100}}}, {0, 0}, 2, 7, 80},
      // Under the cursor, in board units.
      {"under the cursor", {{"boardId", "b1"}}, {500, 250}, 1, 280, 130},
      {"under the cursor, zoom 2", {{"boardId", "b1"}}, {500, 250}, 2, 80, 55},
      {"named but not under the cursor: the free spot", {{"boardId", "b1"}}, {50, 50}, 1, 38, 62},
      {"found under the cursor", {{"loose", false}}, {500, 250}, 1, 280, 130},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    exec("DELETE FROM boards; DELETE FROM notes");
    Board board = sample_board("b1", 100, 100);
    board.zoom = row.zoom;
    board.w = 640 * row.zoom;
    board.h = 440 * row.zoom;
    put(board);
    screen().set_cursor(row.cursor);
    // This call takes the events raised while setting up, so only the command's own announcements
    // are counted below.
    events();
    Note note = note_of(ok("new_note", row.args));
    EXPECT_EQ(note.boardId, "b1");
    EXPECT_DOUBLE_EQ(note.x, row.x);
    EXPECT_DOUBLE_EQ(note.y, row.y);
    EXPECT_FALSE(has_window(note.id));
    EXPECT_FALSE(revealed(note_label(note.id)));
    // A pinned note raises data-changed and then note-pinned, which carries the board id and the
    // new note's id.
    auto said = announcements();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].event, "data-changed");
    EXPECT_EQ(said[1],
              (Announcement{"note-pinned", R"({"boardId":"b1","noteId":")" + note.id + R"("})", {}}));
  }
}

TEST_F(CreateNote, AnUnknownBoardCreatesNothing) {
  // An unknown board is refused before the note is stored, so no row and no event remain.
  EXPECT_EQ(error("new_note", {{"boardId", "nope"}}), "board nope not found");
  EXPECT_EQ(count("SELECT count(*) FROM notes"), 0);
  EXPECT_TRUE(events().empty());
}

TEST_F(CreateNote, ArgumentsOfTheWrongKindAreRefused) {
  // Arguments are checked by type before any work: "at" must be a pair, and "loose" must be a
  // boolean.
  EXPECT_EQ(error("new_note", {{"at", {1, 2, 3}}}),
            "invalid args `at` for command `new_note`: invalid length 3, expected a tuple of size 2");
  EXPECT_EQ(error("new_note", {{"loose", "yes"}}).rfind("invalid args `loose` for command `new_note`: ", 0),
            0u);
  EXPECT_EQ(count("SELECT count(*) FROM notes"), 0);
}

}  // namespace
}  // namespace quova::testing
