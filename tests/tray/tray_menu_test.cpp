/*
 * Tests the tray menu in two ways. tray_menu_for is checked as a pure function of the Settings and
 * a board list. Fixtures built on TestApp then check the menu built from the store, the icon and
 * its rebuild on every data change, and what each item id does to notes, boards and windows. Most
 * actions are followed by t.shell.drain(), so queued work has run before anything is checked.
 * PrintTo makes failures readable when two menus differ.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "boards/board_window.h"
#include "core/announce.h"
#include "desktops/desktops.h"
#include "store/store.h"
#include "support/sample_records.h"
#include "support/test_app.h"
#include "tray/tray_menu.h"

namespace quova {

// Readable failures when two menus differ.
void PrintTo(const TrayMenuItem& item, std::ostream* out) {
  // The names must stay in the order of the Kind enumerators, because an item's kind indexes them
  // by its numeric value.
  static const char* kKinds[] = {"item", "check", "submenu", "separator"};
  *out << "{" << kKinds[static_cast<int>(item.kind)] << " id=\"" << item.id << "\" label=\"" << item.label << "\"";
  if (!item.enabled) *out << " disabled";
  if (item.checked) *out << " checked";
  if (!item.accelerator.empty()) *out << " accel=\"" << item.accelerator << "\"";
  if (!item.children.empty()) {
    *out << " [";
    // Children print recursively, inside brackets after their parent.
    for (const auto& child : item.children) PrintTo(child, out);
    *out << "]";
  }
  *out << "}";
}

namespace {

using Kind = TrayMenuItem::Kind;

// An enabled, unchecked item with no children; an empty accelerator means it has none.
TrayMenuItem plain(std::string id, std::string label, std::string accelerator = "") {
  return {Kind::Item, std::move(id), std::move(label), true, false, std::move(accelerator), {}};
}

TrayMenuItem separator() { return {Kind::Separator, "", "", true, false, "", {}}; }

// The submenu each board gets: id "board:<id>" and four children whose ids put the board id after
// their action prefix; only the "Show on Desktop" check depends on `shown`.
TrayMenuItem board_entry(const std::string& id, const std::string& label, bool shown) {
  return {Kind::Submenu,
          "board:" + id,
          label,
          true,
          false,
          "",
          {plain("board-new:" + id, "New Note on This Board"),
           {Kind::Check, "board-toggle:" + id, "Show on Desktop", true, shown, "", {}},
           plain("board-here:" + id, "Move to This Desktop"),
           plain("board-tidy:" + id, "Tidy Up")}};
}

// The whole menu in its fixed order; between cases only the three accelerators and the Boards
// children vary.
TrayMenu whole_menu(std::string new_accel, std::string peek_accel, std::string dashboard_accel,
                    std::vector<TrayMenuItem> boards) {
  return {plain("new", "New Note", std::move(new_accel)),
          plain("new-board", "New Board"),
          plain("peek", "Peek at Notes", std::move(peek_accel)),
          separator(),
          plain("dashboard", "Open Dashboard", std::move(dashboard_accel)),
          {Kind::Submenu, "boards", "Boards", true, false, "", std::move(boards)},
          separator(),
          plain("backup", "Back Up or Restore\u2026"),
          plain("help", "How It Works\u2026"),
          plain("quit", "Quit Quova Notes")};
}

// The count is the number that appears in parentheses in the board's label.
BoardListItem listed(const std::string& id, const std::string& emoji, const std::string& name, Placement placement,
                     std::uint64_t count) {
  BoardListItem item{support::plain_board(id), count, "here", "One"};
  item.board.emoji = emoji;
  item.board.name = name;
  item.board.placement = placement;
  return item;
}

TEST(TrayMenu, IsBuiltWholeFromTheSettingsAndTheBoards) {
  Settings odd_keys;
  odd_keys.shortcutNew = "Ctrl+Shift+F5";
  odd_keys.shortcutPeek = "";                 // no shortcut: no accelerator
  odd_keys.shortcutDashboard = "Control+Alt+NN";  // does not parse: none either
  Settings blank_peek;
  blank_peek.shortcutPeek = "   ";

  struct Case {
    const char* what;
    Settings settings;
    std::vector<BoardListItem> boards;
    TrayMenu expected;
  };
  // With no boards, the Boards submenu holds this single disabled item.
  const TrayMenuItem none{Kind::Item, "none", "No boards yet", false, false, "", {}};
  // An empty or blank shortcut gives no accelerator, "Control+Alt+NN" does not parse and gives
  // none, and "Ctrl+Shift+F5" is kept as written. A board label is the emoji, a space, the name,
  // two spaces and the count in parentheses, so an empty emoji leaves a leading space. Hidden
  // boards are listed but unchecked.
  const std::vector<Case> cases = {
      {"no boards, the default shortcuts", Settings{}, {},
       whole_menu("Control+Alt+N", "Control+Alt+S", "Control+Alt+D", {none})},
      {"shortcuts that are empty, blank or do not parse", odd_keys, {},
       whole_menu("Ctrl+Shift+F5", "", "", {none})},
      {"a blank shortcut", blank_peek, {}, whole_menu("Control+Alt+N", "", "Control+Alt+D", {none})},
      {"boards in list order, hidden ones included and unchecked, names exactly as given",
       Settings{},
       {listed("b1", "\xF0\x9F\x93\x8C", "a_b <c> & _d", Placement::Desktop, 2),
        listed("b2", "", "Hidden one", Placement::Hidden, 0),
        listed("b3", "\xE2\x9C\xA8", "Everywhere", Placement::All, 12)},
       whole_menu("Control+Alt+N", "Control+Alt+S", "Control+Alt+D",
                  {board_entry("b1", "\xF0\x9F\x93\x8C a_b <c> & _d  (2)", true),
                   board_entry("b2", " Hidden one  (0)", false),
                   board_entry("b3", "\xE2\x9C\xA8 Everywhere  (12)", true)})},
  };
  for (const auto& c : cases) EXPECT_EQ(tray_menu_for(c.settings, c.boards), c.expected) << c.what;
}

struct TrayFixture : ::testing::Test {
  support::TestApp t;

  // Each tray test starts with a single desktop, "One", which is current.
  void SetUp() override { t.registry.set_desktops({"One"}, 0); }

  // Records a failure but still returns an empty item, so the caller carries on and fails on its
  // own checks.
  TrayMenuItem boards_submenu(const TrayMenu& menu) {
    for (const auto& item : menu)
      if (item.id == "boards") return item;
    ADD_FAILURE() << "no Boards submenu";
    return {};
  }
};

// Of the four notes pinned to b1, the hidden one and the trashed one are not counted, and neither
// is the loose note, so the label ends in (2).
TEST_F(TrayFixture, ABoardCountsItsLiveVisibleNotesOnly) {
  Board board = support::plain_board("b1");
  board.name = "Plans";
  board.placement = Placement::All;
  save_board(t.core(), board);
  auto pinned = [&](const std::string& id) {
    Note n = support::plain_note(id);
    n.boardId = "b1";
    return n;
  };
  Note hidden = pinned("n3");
  hidden.hidden = true;
  Note trashed = pinned("n4");
  trashed.deletedAt = 9;
  for (const Note& n : {pinned("n1"), pinned("n2"), hidden, trashed, support::plain_note("loose")})
    save_note(t.core(), n);

  const auto boards = boards_submenu(build_tray_menu(t.app));
  ASSERT_EQ(boards.children.size(), 1u);
  EXPECT_EQ(boards.children[0].label, "\xF0\x9F\x93\x8C Plans  (2)");
}

// With refresh_tray_menu as the data-changed follower, saving a board and emitting a change
// replaces the "none" entry with "board:b1" in the icon's menu. The icon image must start with the
// PNG signature.
TEST_F(TrayFixture, TheIconIsBuiltWithItsMenuAndEveryDataChangeRebuildsIt) {
  t.app.set_data_changed_follower(refresh_tray_menu);
  build_tray_icon(t.app);
  auto icon = t.shell.tray(kTrayId);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->tooltip, "Quova Notes");
  EXPECT_EQ(icon->png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(icon->menu, build_tray_menu(t.app));
  EXPECT_EQ(boards_submenu(icon->menu).children.at(0).id, "none");

  save_board(t.core(), support::plain_board("b1"));
  emit_data_changed(t.app);
  EXPECT_EQ(boards_submenu(t.shell.tray(kTrayId)->menu).children.at(0).id, "board:b1");
}

// A refresh before any icon exists must not create one.
TEST_F(TrayFixture, WithoutTheIconARefreshDoesNothing) {
  refresh_tray_menu(t.app);
  EXPECT_FALSE(t.shell.tray(kTrayId));
}

TEST_F(TrayFixture, AnIconThatCannotBeBuiltIsAnError) {
  t.shell.fail_tray("no tray today");
  EXPECT_THROW(build_tray_icon(t.app), Error);
}

// The exit may come from the item itself or from the shell's zero-length advance; reaching FAIL
// means neither of them threw ExitRequested.
TEST_F(TrayFixture, QuitEndsTheProgramWithCodeZero) {
  try {
    on_tray_menu_event(t.app, "quit");
    t.shell.advance(std::chrono::milliseconds(0));  // once the pages have handed over what they held
    FAIL() << "the program did not end";
  } catch (const ExitRequested& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

// After the drain there is exactly one live note; it has no board and has a window labelled
// "note-" plus its id.
TEST_F(TrayFixture, NewNoteMakesALooseNoteWithItsWindow) {
  handle_tray_menu_item(t.app, "new");
  t.shell.drain();
  const auto notes = query_notes(t.core(), NoteFilter::Live);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_FALSE(notes[0].boardId);
  EXPECT_TRUE(t.shell.has_window("note-" + notes[0].id));
}

TEST_F(TrayFixture, NewNoteOnABoardPinsItThere) {
  save_board(t.core(), support::plain_board("b1"));
  handle_tray_menu_item(t.app, "board-new:b1");
  t.shell.drain();
  const auto notes = query_notes(t.core(), NoteFilter::Live);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].boardId, "b1");
}

// The dashboard is closed before each case, so each item is seen opening it afresh on its own
// page, with the "#backup" or "#help" fragment, and focused.
TEST_F(TrayFixture, TheDashboardItemsOpenItOnTheirPage) {
  struct Case {
    const char* id;
    const char* address;
  };
  for (const Case c : {Case{"dashboard", "dashboard.html"}, Case{"backup", "dashboard.html#backup"},
                       Case{"help", "dashboard.html#help"}}) {
    t.shell.close_window("dashboard");
    handle_tray_menu_item(t.app, c.id);
    t.shell.drain();
    auto window = t.shell.window("dashboard");
    ASSERT_TRUE(window) << c.id;
    EXPECT_EQ(window->options.page, c.address) << c.id;
    EXPECT_TRUE(window->focused) << c.id;
  }
}

// The new note's native window is made visible first; the first peek records that window's label
// in the peeked list and the second peek empties it.
TEST_F(TrayFixture, PeekTogglesThePeek) {
  handle_tray_menu_item(t.app, "new");
  t.shell.drain();
  const std::string label = "note-" + query_notes(t.core(), NoteFilter::Live).at(0).id;
  t.windows.set_visible(*t.shell.native_handle(label), true);
  auto peeked = [&] { return t.core().with_ui([](UiState& ui) { return ui.peeked; }); };
  handle_tray_menu_item(t.app, "peek");
  t.shell.drain();
  EXPECT_EQ(peeked(), std::vector<std::string>{label});
  handle_tray_menu_item(t.app, "peek");
  t.shell.drain();
  EXPECT_TRUE(peeked().empty());
}

// The board items, as the user meets them: each acts on its own board, the
// window follows, and the menu rebuilt by the change shows the result.
struct TrayBoards : TrayFixture {
  // Two desktops with the second one current, a cursor position, and an icon built with the
  // follower, so each click's data change rebuilds the menu that entry() reads.
  void SetUp() override {
    t.registry.set_desktops({"One", "Two"}, 1);
    t.screen.set_cursor(std::make_pair(100.0, 100.0));
    t.app.set_data_changed_follower(refresh_tray_menu);
    build_tray_icon(t.app);
  }
  DesktopKey desktop(std::size_t index) { return read_desktop_list(t.registry).at(index).key; }
  Board board_on(std::optional<DesktopKey> key, Placement placement) {
    Board board = support::plain_board("b1");
    board.desktop = std::move(key);
    board.placement = placement;
    save_board(t.core(), board);
    // Only a shown board gets a window, which matches the state each case below starts from.
    if (placement != Placement::Hidden) open_board_window(t.app, board, false);
    t.shell.drain();
    return board;
  }
  void click(const std::string& id) {
    handle_tray_menu_item(t.app, id);
    t.shell.drain();
  }
  // The board's entry in the icon's menu as it stands now.
  TrayMenuItem entry() {
    const auto listed = boards_submenu(t.shell.tray(kTrayId)->menu).children;
    // An empty Boards list gives a default item, so the checks fail instead of indexing past the
    // end.
    return listed.empty() ? TrayMenuItem{} : listed.at(0);
  }
};

// "new-board" makes one board named "My board" on the current desktop (index 1), opens its window,
// and the rebuilt menu lists it.
TEST_F(TrayBoards, NewBoardMakesMyBoardOnThisDesktopWithItsWindow) {
  click("new-board");
  const auto boards = query_boards(t.core());
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0].name, "My board");
  EXPECT_EQ(boards[0].placement, Placement::Desktop);
  EXPECT_EQ(boards[0].desktop, desktop(1));
  EXPECT_TRUE(t.shell.has_window("board-" + boards[0].id));
  EXPECT_EQ(entry().id, "board:" + boards[0].id);
}

TEST_F(TrayBoards, ShowOnDesktopTakesABoardOffOrBringsItBackWhereItWas) {
  struct Case {
    const char* what;
    bool on_a_desktop;
    Placement before, after;
  };
  // Toggling off sets Hidden and keeps the stored desktop. Toggling on restores Desktop when a key
  // is stored and All when none is, and both the window and the check follow the new placement.
  const Case cases[] = {
      {"a board on a desktop goes off it", true, Placement::Desktop, Placement::Hidden},
      {"a board on every desktop goes off it", false, Placement::All, Placement::Hidden},
      {"a hidden board with a desktop comes back to it", true, Placement::Hidden, Placement::Desktop},
      {"a hidden board without one comes back on every desktop", false, Placement::Hidden, Placement::All},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case closes the window and saves the board afresh, so the previous case's window and
    // placement do not carry over.
    t.shell.close_window("board-b1");
    const auto key = c.on_a_desktop ? std::optional<DesktopKey>(desktop(1)) : std::nullopt;
    board_on(key, c.before);
    // The board was saved directly, without an action, so a change is emitted to rebuild the menu
    // before its check is read.
    emit_data_changed(t.app);
    // children.at(1) is the "Show on Desktop" check item.
    EXPECT_EQ(entry().children.at(1).checked, c.before != Placement::Hidden);
    click("board-toggle:b1");
    const Board after = load_board(t.core(), "b1");
    EXPECT_EQ(after.placement, c.after);
    EXPECT_EQ(after.desktop, key) << "the desktop is kept for the way back";
    EXPECT_EQ(t.shell.has_window("board-b1"), c.after != Placement::Hidden);
    EXPECT_EQ(entry().children.at(1).checked, c.after != Placement::Hidden);
  }
}

// The board starts on desktop 0 while desktop 1 is current; the move puts it on the current one
// and keeps its window.
TEST_F(TrayBoards, MoveToThisDesktopBringsTheBoardToTheCurrentOne) {
  board_on(desktop(0), Placement::Desktop);
  click("board-here:b1");
  const Board moved = load_board(t.core(), "b1");
  EXPECT_EQ(moved.placement, Placement::Desktop);
  EXPECT_EQ(moved.desktop, desktop(1));
  EXPECT_TRUE(t.shell.has_window("board-b1"));
}

TEST_F(TrayBoards, TidyUpPutsTheBoardsNotesInRows) {
  board_on(desktop(1), Placement::Desktop);
  for (int i = 0; i < 3; ++i) {
    // The notes are touched at 10, 9 and 8, so n2 is touched first and takes the first slot.
    Note note = support::plain_note("n" + std::to_string(i), 10 - i);  // n2 touched first
    note.boardId = "b1";
    save_note(t.core(), note);
  }
  click("board-tidy:b1");
  auto spot = [&](const char* id) {
    const Note n = load_note(t.core(), id);
    return Point{n.x, n.y};
  };
  // From (36, 66) the slots step 262 across and 262 down, two to a row here, so the third note
  // wraps to y 328.
  EXPECT_EQ(spot("n2"), (Point{36, 66}));
  EXPECT_EQ(spot("n1"), (Point{298, 66}));
  EXPECT_EQ(spot("n0"), (Point{36, 328}));
}

TEST_F(TrayFixture, UnknownItemsAndBoardsThatAreGoneDoNothing) {
  // The ids cover an empty id, the disabled placeholder, the submenu ids, unknown text, a board
  // that does not exist, an unknown prefix and a bare colon; none may create a note or open a
  // window.
  for (const char* id : {"", "none", "boards", "board:b1", "nonsense", "board-new:gone", "other:b1", ":"}) {
    handle_tray_menu_item(t.app, id);
    t.shell.drain();
  }
  EXPECT_TRUE(query_notes(t.core(), NoteFilter::Live).empty());
  EXPECT_TRUE(t.shell.window_labels().empty());
}

}  // namespace
}  // namespace quova
