#include "windows/sync_windows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "windows/drag_fixture.h"
#include "windows/peek.h"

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
