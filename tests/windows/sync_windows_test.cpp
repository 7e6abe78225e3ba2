#include "windows/sync_windows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "windows/drag_fixture.h"
#include "windows/peek.h"
#include "store/statements.h"

namespace quova::testing {
namespace {

struct SyncWindows : WindowFixture {
  // Runs the routine and its posted window work; true when the window's state
  // was applied again.
  bool sync_and_see_reapplied(const std::string& label) {
    const std::uint64_t id = handle(label);
    windows.take_log();
    sync_windows(app);
    shell.drain();
    auto lines = windows.log_for(id);
    return std::find(lines.begin(), lines.end(), "tool " + std::to_string(id)) != lines.end();
  }
  void set_entry_token(const std::string& label, std::uint64_t token) {
    app.layers().with_registry([&](auto& registry) { registry.at(handle(label)).token = token; });
  }
  void store_key(Note& note, DesktopKey key) {
    note.desktop = std::move(key);
    save_note(core(), note);
  }
};

TEST_F(SyncWindows, EachWindowGoesThroughTheFirstRowThatFits) {
  const DesktopKey one = desk(0).key, two = desk(1).key;
  const DesktopKey fullscreen{"windows", "F00D", 3, "fullscreen", "Game"};
  struct Case {
    const char* what;
    std::function<void(SyncWindows&, Note&, const std::string&)> arrange;
    DesktopKey key_after;
    bool reapplied;
  } cases[] = {
      {"a fullscreen key takes the first desktop's",
       [&](SyncWindows& f, Note& n, const std::string&) { f.store_key(n, fullscreen); }, one, true},
      {"a window waiting for its desktop",
       [&](SyncWindows& f, Note&, const std::string& l) {
         f.core().with_ui([&](UiState& ui) { ui.pending_desktop[l] = f.desk(1).token; });
       },
       one, true},
      {"a window not on the screen",
       [&](SyncWindows& f, Note&, const std::string& l) { f.windows.set_visible(f.handle(l), false); }, one,
       true},
      {"a window showing on another desktop than its key says",
       [&](SyncWindows& f, Note& n, const std::string&) { f.store_key(n, two); }, one, false},
      {"a window on every desktop counts as showing on the current one",
       [&](SyncWindows& f, Note& n, const std::string& l) {
         f.store_key(n, two);
         f.set_entry_token(l, 0);
       },
       one, false},
      {"a window showing on a desktop that is gone",
       [&](SyncWindows& f, Note& n, const std::string& l) {
         f.store_key(n, two);
         f.set_entry_token(l, 0xDEAD);
       },
       two, false},
      {"a note on every desktop",
       [&](SyncWindows& f, Note& n, const std::string&) {
         n.placement = Placement::All;
         f.store_key(n, two);
       },
       two, false},
      {"a window in step with its key", [](SyncWindows&, Note&, const std::string&) {}, one, false},
  };
  for (const auto& c : cases) {
    Note note = make_note();
    const std::string label = open(note);
    c.arrange(*this, note, label);
    EXPECT_EQ(sync_and_see_reapplied(label), c.reapplied) << c.what;
    EXPECT_EQ(stored(note).desktop, c.key_after) << c.what;
    EXPECT_TRUE(native(label).visible) << c.what;
    shell.close_window(label);
  }
}

TEST_F(SyncWindows, ARepairWritesOnlyTheDesktopColumn) {
  Note first = make_note();
  Note repaired = make_note();
  std::string first_label = open(first);
  open(repaired);
  repaired.desktop = DesktopKey{"windows", "F00D", 3, "fullscreen", "Game"};
  save_note(core(), repaired);
  Board board = make_board(500, 100, 400, 300);
  board.desktop = DesktopKey{"windows", "F00D", 3, "fullscreen", "Game"};
  save_board(core(), board);

  // Text and name saves land after the routine has read the records and before it repairs
  // them: when it looks the first window up, which it does once it has read them.
  bool armed = false, landed = false;
  shell.on_native_handle = [&](std::string_view label) {
    if (!armed || landed || label != first_label) return;
    landed = true;
    modify_note(core(), repaired.id, [](Note& n) { n.content = "{\"edited\":true}"; });
    modify_board(core(), board.id, [](Board& b) { b.name = "Renamed"; });
  };
  sync_windows(app);
  armed = true;  // the records are read by the task it left
  shell.drain();
  ASSERT_TRUE(landed);

  EXPECT_EQ(stored(repaired).desktop, desk(0).key);
  EXPECT_EQ(stored(repaired).content, "{\"edited\":true}");
  EXPECT_EQ(stored(board).desktop, desk(0).key);
  EXPECT_EQ(stored(board).name, "Renamed");
}

TEST_F(SyncWindows, LeavesTheWorkToTheNextSwitchWhenTheDesktopChangedAgainMeanwhile) {
  Note note = make_note();
  const std::string label = open(note);
  windows.set_visible(handle(label), false);  // a window the sync would apply again
  windows.take_log();
  shell.take_announcements();
  sync_windows(app);
  app.layers().set_cached_token(desk(1).token);  // the next switch, seen while the records are read
  shell.drain();
  EXPECT_TRUE(windows.log_for(handle(label)).empty());
  EXPECT_TRUE(events("data-changed").empty());
}

TEST_F(SyncWindows, AWindowOfANoteInTheTrashIsLeftAlone) {
  Note note = make_note();
  std::string label = open(note);
  note.desktop = desk(1).key;
  note.deletedAt = 5000;
  save_note(core(), note);
  windows.set_visible(handle(label), false);
  EXPECT_FALSE(sync_and_see_reapplied(label));
  EXPECT_TRUE(windows.log_for(handle(label)).empty());
  EXPECT_EQ(stored(note), note);
}

TEST_F(SyncWindows, ItEndsThePeekAndEveryFloatAndAlwaysAnnouncesOnce) {
  std::string a = open(make_note()), b = open(make_note());
  toggle_peek(app);
  shell.drain();
  float_briefly(app, b);
  shell.set_focused(b, true);
  shell.drain();
  shell.take_announcements();

  sync_windows(app);
  shell.drain();
  EXPECT_TRUE(peeked().empty());
  EXPECT_FALSE(revealed(b));
  EXPECT_TRUE(on_wallpaper(a));
  EXPECT_TRUE(on_wallpaper(b));
  EXPECT_EQ(events("data-changed"), std::vector<std::string>{"null"});
}

// A library far larger than the windows open: the switch works on the open
// windows' records alone. Notes without a window keep their rows as they were,
// keys a switch would repair included, and a note without a window whose row
// no longer reads (a column of the wrong kind) does not keep the open ones
// from being synced.
TEST_F(SyncWindows, ALargeLibraryWithFewWindowsOpenTouchesOnlyTheirRecords) {
  const DesktopKey fullscreen{"windows", "F00D", 3, "fullscreen", "Game"};
  std::vector<Note> closed;
  for (int i = 0; i < 200; ++i) {
    Note note = make_note(10.0 * i, 20);
    if (i % 2 == 0) store_key(note, fullscreen);  // would be repaired, had it a window
    closed.push_back(note);
  }
  Note unreadable = make_note();
  core().with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, "UPDATE notes SET x = 'far left' WHERE id = ?1", 1);
    stmt.bind(1, unreadable.id);
    stmt.run();
  });
  Note shown = make_note(), waiting = make_note();
  const std::string shown_label = open(shown), waiting_label = open(waiting);
  store_key(shown, fullscreen);
  windows.set_visible(handle(waiting_label), false);

  EXPECT_TRUE(sync_and_see_reapplied(shown_label));
  EXPECT_EQ(stored(shown).desktop, desk(0).key);
  EXPECT_TRUE(native(waiting_label).visible);
  for (const Note& note : closed) EXPECT_EQ(stored(note), note) << note.id;
  EXPECT_THROW(load_note(core(), unreadable.id), std::exception);  // still as it was
}

// A note or board purged between the switch being seen and its records being
// read: its window is left alone and no row comes back.
TEST_F(SyncWindows, AWindowWhoseRecordIsGoneIsLeftAlone) {
  Note note = make_note();
  Board board = make_board(500, 100, 400, 300);
  const std::string note_label = open(note), board_label = "board-" + board.id;
  Note kept = make_note();
  const std::string kept_label = open(kept);
  for (const auto& label : {note_label, board_label, kept_label}) windows.set_visible(handle(label), false);
  windows.take_log();
  sync_windows(app);
  core().with_db([&](Connection& conn) {
    for (const auto& [table, id] : {std::pair{"notes", note.id}, std::pair{"boards", board.id}}) {
      Statement stmt = prepare_checked(conn, std::string("DELETE FROM ") + table + " WHERE id = ?1", 1);
      stmt.bind(1, id);
      stmt.run();
    }
  });
  shell.drain();
  EXPECT_TRUE(windows.log_for(handle(note_label)).empty());
  EXPECT_TRUE(windows.log_for(handle(board_label)).empty());
  EXPECT_FALSE(windows.log_for(handle(kept_label)).empty());  // the others are still synced
  EXPECT_FALSE(get_note_row(core(), note.id));
  EXPECT_FALSE(get_board_row(core(), board.id));
}

TEST_F(SyncWindows, AStoreThatCannotBeReadLeavesTheWindowsAsTheyAre) {
  Note note = make_note();
  std::string label = open(note);
  windows.set_visible(handle(label), false);
  core().with_db([](Connection& conn) { conn.execute_batch("ALTER TABLE notes RENAME TO notes_away"); });
  shell.take_announcements();
  EXPECT_FALSE(sync_and_see_reapplied(label));
  EXPECT_EQ(events("data-changed"), std::vector<std::string>{"null"});
}

}  // namespace
}  // namespace quova::testing
