/*
 * Checks restoring a backup through the dashboard commands, either replacing the store or merging
 * into it. The tests cover round trips, settings and shortcuts, notes whose desktop or board is
 * gone, safety copies taken before a replace, and failures that must leave everything as it was.
 * The Restore fixture installs the real handlers and starts from a known state: a note "mine"
 * shown on every desktop, non-default settings and open windows. Its helpers write backup files,
 * take snapshots of the stored rows and drain the announced events. Merges are tested with
 * merge_example, and a final test covers PageCalls, which waits until only the tracked calls of
 * chosen windows have finished.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "app/startup.h"
#include "windows/desktop_windows.h"
#include "backup_fixture.h"
#include "backups/backup_names.h"
#include "backups/backups.h"
#include "backups/restore.h"
#include "notes/note_spots.h"
#include "settings/apply_settings.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/error_of.h"
#include "support/sample_records.h"
#include "support/test_app.h"
#include "tray/tray_menu.h"

namespace quova::testing {
namespace {

namespace fs = std::filesystem;
using support::error_of;

class Restore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handlers must be installed before any call: without them the shell has nothing to answer
    // "dashboard" invocations.
    install_handlers(t.app);
    Note mine = support::plain_note("mine", 500);
    mine.placement = Placement::All;
    save_note(t.core(), mine);
    Settings settings;
    settings.launchAtLogin = true;
    settings.defaultPen = "marker";
    store_settings(t.core(), settings);
    // Opening the windows and draining the shell means "note-mine" has a window before each test,
    // so later checks can tell whether a restore closed or reopened it.
    open_all_windows_now();
  }

  void open_all_windows_now();

  // The reply becomes Json in one of three shapes: the text "no reply", {"error": body} for a
  // refusal, or the parsed body. Tests therefore check contains("error") to tell success from
  // failure.
  Json call(const std::string& command, Json args) {
    auto reply = t.shell.invoke("dashboard", command, std::move(args));
    if (!reply) return "no reply";
    if (!reply->ok) return Json{{"error", reply->body}};
    return Json::parse(reply->body);
  }

  fs::path write_backup(const BackupFile& backup, const std::string& name = "in.json") {
    fs::path path = t.dir.path() / name;
    write_backup_file(path, backup);
    return path;
  }

  struct Rows {
    std::vector<Board> boards;
    std::vector<Note> notes;
    std::vector<Link> links;
    bool operator==(const Rows&) const = default;
  };
  // Boards, all notes (including trashed ones) and links are taken together, so the defaulted ==
  // compares a whole store snapshot in one step.
  Rows rows() { return {query_boards(t.core()), query_notes(t.core(), NoteFilter::All), query_all_links(t.core())}; }

  // The announcements are taken and cleared, so calling this and discarding the result starts a
  // fresh record before the step under test.
  std::vector<std::string> events() {
    std::vector<std::string> names;
    for (const auto& a : t.shell.take_announcements()) names.push_back(a.event);
    return names;
  }

  fs::path safety_dir() { return t.dir.path() / "Safety backups"; }

  // Adds the note and a trashed twin of it, to show what a restore does to the trash.
  static void add_with_trashed_twin(BackupFile& backup, const Note& note, const std::string& twin_id,
                                    std::int64_t deleted_at) {
    Note twin = note;
    twin.id = twin_id;
    twin.deletedAt = deleted_at;
    backup.notes.push_back(note);
    backup.notes.push_back(std::move(twin));
  }

  // Makes every insert into `table` fail, as a full disk or a broken file would.
  void break_inserts(const std::string& table) {
    // A TEMP trigger exists only on this connection and stops every insert into the table with the
    // given message. Inserts into earlier tables succeed first, which shows whether the whole
    // restore is rolled back.
    t.core().with_db([&](Connection& conn) {
      conn.execute_batch("CREATE TEMP TRIGGER broken BEFORE INSERT ON " + table +
                         " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    });
  }

  support::TestApp t;
};

void Restore::open_all_windows_now() {
  open_all_windows(t.app);
  t.shell.drain();
}

TEST_F(Restore, ARoundTripGivesBackTheSameRowsAndTheSameFile) {
  BackupFile sample = sample_backup();
  // Without settings, the backup adds only records. Together with "mine" from SetUp, the store
  // holds four live notes and one trashed note.
  sample.settings.reset();
  store_backup_records(t.core(), sample);
  const Rows before = rows();
  const fs::path first = t.dir.path() / "first.json";
  Json summary = call("backup_to_file", {{"path", first.string()}});
  ASSERT_FALSE(summary.contains("error")) << summary;
  EXPECT_EQ(summary["notes"], 4);
  EXPECT_EQ(summary["trashed"], 1);

  save_note(t.core(), support::plain_note("added later", 900));
  // "added later" is not in the file, so restoring it with replace must remove it and give back
  // exactly the snapshot.
  Json result = call("restore_backup", {{"path", first.string()}, {"replace", true}});
  EXPECT_EQ(result, Json::parse(R"({"notes":4,"boards":1,"offDesktop":0})"));
  EXPECT_EQ(rows(), before);

  const fs::path second = t.dir.path() / "second.json";
  call("backup_to_file", {{"path", second.string()}});
  BackupFile a = parse_backup(read_file(first)), b = parse_backup(read_file(second));
  // The creation time and device differ between two backups by nature, so they are copied across
  // before the texts are compared.
  b.createdAt = a.createdAt;
  b.device = a.device;
  EXPECT_EQ(backup_text(a), backup_text(b));
}

TEST_F(Restore, ReplaceTakesTheBackupsSettingsButKeepsLaunchAtLogin) {
  const fs::path path = write_backup(sample_backup());
  events();
  Json result = call("restore_backup", {{"path", path.string()}, {"replace", true}});
  // The replace leaves three live notes, those of the sample: "mine" from SetUp is gone.
  EXPECT_EQ(result, Json::parse(R"({"notes":3,"boards":1,"offDesktop":0})"));
  Settings expected = *sample_backup().settings;
  // launchAtLogin is the only setting that keeps its current value. The backup's value is
  // overwritten by the one from SetUp.
  expected.launchAtLogin = true;
  EXPECT_EQ(load_settings(t.core()), expected);
  std::vector<std::string> seen = events();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "settings-changed"), seen.end());
  // data-changed must come last, after settings-changed, once the data is in its final state.
  EXPECT_EQ(seen.back(), "data-changed");
  // The windows come back for what is there now: the loose note, not the old one.
  EXPECT_TRUE(t.shell.window("note-note-loose"));
  EXPECT_FALSE(t.shell.window("note-mine"));
}

// A replace takes the backup's shortcuts: the chords held before are let go,
// the backup's are registered, and the tray menu shows them. A merge and a
// backup without settings leave the shortcuts as they are.
TEST_F(Restore, ReplaceRegistersTheBackupsShortcuts) {
  // The tray icon must exist before apply_settings so the menu can show the accelerators.
  // apply_settings registers the three default chords.
  build_tray_icon(t.app);
  apply_settings(t.app, load_settings(t.core()));
  auto registered = [&] {
    auto chords = t.shell.shortcuts();
    std::sort(chords.begin(), chords.end());
    return chords;
  };
  const std::vector<std::string> defaults = {"Control+Alt+D", "Control+Alt+N", "Control+Alt+S"};
  ASSERT_EQ(registered(), defaults);

  BackupFile backup = sample_backup();
  backup.settings->shortcutNew = "Super+N";
  // An empty shortcut registers nothing, so after the replace only two chords remain and that menu
  // entry shows no accelerator.
  backup.settings->shortcutPeek = "";
  backup.settings->shortcutDashboard = "Control+Shift+D";
  const fs::path with_keys = write_backup(backup, "keys.json");
  EXPECT_FALSE(call("restore_backup", {{"path", with_keys.string()}, {"replace", false}}).contains("error"));
  EXPECT_EQ(registered(), defaults) << "a merge ignores the backup's settings";

  EXPECT_FALSE(call("restore_backup", {{"path", with_keys.string()}, {"replace", true}}).contains("error"));
  EXPECT_EQ(registered(), (std::vector<std::string>{"Control+Shift+D", "Super+N"}));
  // Items 0, 2 and 4 show the new, peek and dashboard shortcuts, matching the three fields set
  // above.
  const TrayMenu menu = t.shell.tray(kTrayId)->menu;
  EXPECT_EQ(menu.at(0).accelerator, "Super+N");
  EXPECT_EQ(menu.at(2).accelerator, "");
  EXPECT_EQ(menu.at(4).accelerator, "Control+Shift+D");

  // A backup without settings, even with replace, leaves the chords registered by the last
  // restore.
  backup.settings.reset();
  const fs::path without = write_backup(backup, "none.json");
  EXPECT_FALSE(call("restore_backup", {{"path", without.string()}, {"replace", true}}).contains("error"));
  EXPECT_EQ(registered(), (std::vector<std::string>{"Control+Shift+D", "Super+N"}));
}

TEST_F(Restore, ReplaceWithoutSettingsKeepsTheCurrentOnesAndAnnouncesNone) {
  BackupFile backup = sample_backup();
  backup.settings.reset();
  const Settings before = load_settings(t.core());
  events();
  call("restore_backup", {{"path", write_backup(backup).string()}, {"replace", true}});
  EXPECT_EQ(load_settings(t.core()), before);
  std::vector<std::string> seen = events();
  EXPECT_EQ(std::find(seen.begin(), seen.end(), "settings-changed"), seen.end());
}

TEST_F(Restore, ReplaceHidesLooseNotesWhoseDesktopIsNotHere) {
  BackupFile backup = sample_backup();
  Note elsewhere = support::plain_note("elsewhere", 20);
  // The desktop key names a desktop the fake registry does not hold, so the note cannot be shown
  // here.
  elsewhere.desktop = DesktopKey{"windows", "AAAAAAAA-0000-4000-8000-000000000001", 2, "desktop", "Work"};
  add_with_trashed_twin(backup, elsewhere, "trashed elsewhere", 30);
  Json result = call("restore_backup", {{"path", write_backup(backup).string()}, {"replace", true}});
  // offDesktop is 1: only the live note is counted and hidden, while its trashed twin stays
  // unhidden. The stored desktop is kept, so the note can return there.
  EXPECT_EQ(result, Json::parse(R"({"notes":4,"boards":1,"offDesktop":1})"));
  Note stored = load_note(t.core(), "elsewhere");
  EXPECT_TRUE(stored.hidden);
  EXPECT_EQ(stored.desktop, elsewhere.desktop);
  EXPECT_FALSE(load_note(t.core(), "note-loose").hidden);
  EXPECT_FALSE(load_note(t.core(), "trashed elsewhere").hidden);
}

TEST_F(Restore, ReplaceLeavesNoLiveNoteOnABoardTheFileDoesNotHold) {
  BackupFile backup = sample_backup();
  Note stranded = support::plain_note("stranded", 16);
  // A board that is not in the file leaves the live note with nothing to be pinned to. It is
  // turned into a loose note on the current desktop and keeps its content.
  stranded.boardId = "board-gone";
  stranded.x = 30;
  stranded.y = 40;
  add_with_trashed_twin(backup, stranded, "trashed on the gone board", 50);
  Json result = call("restore_backup", {{"path", write_backup(backup).string()}, {"replace", true}});
  EXPECT_EQ(result, Json::parse(R"({"notes":4,"boards":1,"offDesktop":0})"));

  const Note loose = load_note(t.core(), "stranded");
  EXPECT_FALSE(loose.boardId);
  EXPECT_FALSE(loose.hidden);
  EXPECT_EQ(loose.placement, Placement::Desktop);
  EXPECT_EQ(loose.desktop, desktop_for_note_here(t.app));
  EXPECT_EQ(loose.content, stranded.content);
  EXPECT_TRUE(t.shell.has_window("note-stranded"));
  // Listing it as "here" and revealing it without error show that the rest of the app treats the
  // note as an ordinary loose note.
  Json listed = call("list_notes", nullptr);
  auto item = std::find_if(listed.begin(), listed.end(), [](const Json& n) { return n["id"] == "stranded"; });
  ASSERT_NE(item, listed.end());
  EXPECT_EQ((*item)["status"], "here");
  EXPECT_FALSE(call("reveal_note", {{"id", "stranded"}}).contains("error"));
  // Notes on the file's own board stay on it; the trash is left as it was.
  EXPECT_EQ(load_note(t.core(), "note-a").boardId, "board-1");
  // Trashed notes are not rehomed: the twin still points at the missing board.
  EXPECT_EQ(load_note(t.core(), "trashed on the gone board").boardId, "board-gone");
}

TEST_F(Restore, EveryReplaceKeepsASafetyCopyAndOnlyTheNewestFive) {
  fs::create_directories(safety_dir());
  // Three old copies and a file of another name already sit in the folder. Only names under the
  // "Before restore" prefix count toward the limit of five.
  write_file(safety_dir() / "Before restore 2000-01-01 00.00.json", "{}");
  write_file(safety_dir() / "Before restore 2000-01-01 00.01.json", "{}");
  write_file(safety_dir() / "Before restore 2000-01-01 00.02.json", "{}");
  write_file(safety_dir() / "my notes.json", "{}");
  const fs::path path = write_backup(sample_backup());
  call("restore_backup", {{"path", path.string()}, {"replace", true}});
  call("restore_backup", {{"path", path.string()}, {"replace", true}});
  call("restore_backup", {{"path", path.string()}, {"replace", true}});

  std::vector<std::string> names = names_in(safety_dir());
  // Three old copies plus three new ones make six. Pruning to five drops only 00.00, and with "my
  // notes.json" six names remain. In sorted order, 00.01 comes first and "my notes.json" last,
  // since lowercase letters sort after "B".
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], "Before restore 2000-01-01 00.01.json");
  EXPECT_EQ(names.back(), "my notes.json");
  // The first copy holds the note that was there before any restore.
  std::vector<BackupFile> copies;
  // Indices 2 to 4 are the three new copies. Their dates come after 2000, so they sort between the
  // old copies and "my notes.json".
  for (std::size_t i = 2; i < 5; ++i) copies.push_back(parse_backup(read_file(safety_dir() / names[i])));
  std::size_t with_mine = 0;
  for (const BackupFile& copy : copies) {
    EXPECT_TRUE(copy.device.ends_with(" (before restoring)")) << copy.device;
    for (const Note& note : copy.notes) with_mine += note.id == "mine";
  }
  // Only the first safety copy was taken while "mine" existed: each later copy already holds the
  // data restored from the file.
  EXPECT_EQ(with_mine, 1u);
}

TEST_F(Restore, AFailingReplaceLeavesTheDataAndSettingsAndReopensTheWindows) {
  const Rows before = rows();
  const Settings settings_before = load_settings(t.core());
  ASSERT_TRUE(t.shell.window("note-mine"));
  // The sample has a link, and links are inserted after boards and notes. The failure therefore
  // comes late, after earlier inserts have succeeded.
  break_inserts("links");
  events();
  Json result = call("restore_backup", {{"path", write_backup(sample_backup()).string()}, {"replace", true}});
  EXPECT_EQ(result, (Json{{"error", "disk I/O error"}}));
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(load_settings(t.core()), settings_before);
  EXPECT_TRUE(t.shell.window("note-mine"));
  // A failed replace still announces data-changed once, because the windows were closed and
  // reopened, but never settings-changed.
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

TEST_F(Restore, ASafetyCopyThatCannotBeWrittenStopsTheReplace) {
  // A plain file where the safety folder should be makes creating the copy fail. The replace stops
  // before any record is touched, and the windows stay open.
  write_file(safety_dir(), "a file where the folder should be");
  const Rows before = rows();
  Json result = call("restore_backup", {{"path", write_backup(sample_backup()).string()}, {"replace", true}});
  EXPECT_TRUE(result["error"].get<std::string>().starts_with("creating " + safety_dir().string())) << result;
  EXPECT_EQ(rows(), before);
  EXPECT_TRUE(t.shell.window("note-mine"));
}

TEST_F(Restore, AFileThatDoesNotReadChangesNothing) {
  const Rows before = rows();
  write_file(t.dir.path() / "bad.json", R"({"app":"quova-notes"})");
  // Parsing fails the same way for a merge and for a replace, with the decoder's position in the
  // message.
  for (bool replace : {true, false}) {
    Json result = call("restore_backup", {{"path", (t.dir.path() / "bad.json").string()}, {"replace", replace}});
    EXPECT_EQ(result["error"], "that file isn't a Quova Notes backup (missing field `version` at line 1 column 21)");
  }
  EXPECT_EQ(call("restore_backup", {{"path", "bad.json"}, {"replace", true}})["error"],
            "\"bad.json\" is not an absolute path");
  EXPECT_EQ(rows(), before);
  // The file is read and checked before any safety copy is made, so even the replace attempts
  // create no folder.
  EXPECT_FALSE(fs::exists(safety_dir()));
}

// Two boards (one on a desktop, one on every desktop), two notes pinned to the
// first with a link between them, one pinned to the second, a loose note and a
// trashed note.
BackupFile merge_example() {
  BackupFile backup;
  backup.createdAt = 1;
  Board first = support::plain_board("b1", 1, 5);
  first.desktop = DesktopKey{"windows", "__primary__", 1, "desktop", "Desktop 1"};
  Board second = support::plain_board("b2", 2, 6);
  second.placement = Placement::All;
  Note n1 = support::plain_note("n1", 7), n2 = support::plain_note("n2", 8), n3 = support::plain_note("n3", 9);
  n1.boardId = n2.boardId = "b1";
  n3.boardId = "b2";
  Note loose = support::plain_note("loose", 10);
  loose.placement = Placement::All;
  Note trashed = support::plain_note("trashed", 11);
  trashed.boardId = "b1";
  trashed.deletedAt = 12;
  backup.boards = {first, second};
  backup.notes = {n1, n2, n3, loose, trashed};
  // Link l2 ties n1 to the trashed note. The merge skips trashed notes, so this link has a missing
  // end and must be dropped.
  backup.links = {Link{"l1", "b1", "n1", "n2", "red", 13}, Link{"l2", "b1", "n1", "trashed", "blue", 14}};
  return backup;
}

TEST_F(Restore, MergeAddsBoardsLiveNotesAndWholeLinksUnderNewIds) {
  Settings settings_before = load_settings(t.core());
  Json result = call("restore_backup", {{"path", write_backup(merge_example()).string()}, {"replace", false}});
  // Four live notes (n1, n2, n3, loose) and both boards are added. offDesktop is 1, and the
  // settings are not touched by a merge.
  EXPECT_EQ(result, Json::parse(R"({"notes":4,"boards":2,"offDesktop":1})"));
  EXPECT_EQ(load_settings(t.core()), settings_before);
  EXPECT_TRUE(t.shell.window("note-mine"));

  std::vector<Board> boards = query_boards(t.core());
  ASSERT_EQ(boards.size(), 2u);
  // New ids are given, so the boards are told apart by name. The one from b1 loses its desktop key
  // and keeps its creation time.
  const Board& first = boards[0].name == "Board b1" ? boards[0] : boards[1];
  const Board& second = boards[0].name == "Board b1" ? boards[1] : boards[0];
  EXPECT_EQ(first.desktop, std::nullopt);
  EXPECT_EQ(second.placement, Placement::All);
  EXPECT_NE(first.id, "b1");
  EXPECT_EQ(first.createdAt, 5);

  std::vector<Note> on_first = query_board_notes(t.core(), first.id);
  ASSERT_EQ(on_first.size(), 2u);
  EXPECT_EQ(query_board_notes(t.core(), second.id).size(), 1u);
  std::vector<Link> links = query_all_links(t.core());
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].boardId, first.id);
  // The remaining link must point at the new ids of the two notes now pinned to the first board,
  // not at n1 and n2.
  std::set<std::string> ends = {links[0].a, links[0].b}, pinned = {on_first[0].id, on_first[1].id};
  EXPECT_EQ(ends, pinned);

  std::vector<Note> live = query_notes(t.core(), NoteFilter::Live);
  ASSERT_EQ(live.size(), 5u);  // "mine" and the four imported
  // The imported loose note is found by its creation time, since its id is new. It arrives hidden
  // and with no board.
  auto loose = std::find_if(live.begin(), live.end(), [](const Note& n) { return n.createdAt == 10; });
  ASSERT_NE(loose, live.end());
  EXPECT_TRUE(loose->hidden);
  EXPECT_EQ(loose->boardId, std::nullopt);
  // The trashed note is not imported, so the trash stays empty.
  EXPECT_EQ(query_notes(t.core(), NoteFilter::Trash).size(), 0u);
}

TEST_F(Restore, MergingTwiceGivesTwoCopiesAndAFailedMergeImportsNothing) {
  const fs::path path = write_backup(merge_example());
  call("restore_backup", {{"path", path.string()}, {"replace", false}});
  call("restore_backup", {{"path", path.string()}, {"replace", false}});
  // No ids are matched against earlier imports. Each merge adds its own copy: 2 + 2 boards, 1 + 4
  // + 4 live notes and 1 + 1 links.
  EXPECT_EQ(query_boards(t.core()).size(), 4u);
  EXPECT_EQ(query_notes(t.core(), NoteFilter::Live).size(), 9u);
  EXPECT_EQ(query_all_links(t.core()).size(), 2u);

  const Rows before = rows();
  // With link inserts broken, the third merge fails at its last step, and the snapshot shows that
  // its boards and notes were rolled back too.
  break_inserts("links");
  Json result = call("restore_backup", {{"path", path.string()}, {"replace", false}});
  EXPECT_EQ(result, (Json{{"error", "disk I/O error"}}));
  EXPECT_EQ(rows(), before);
}

TEST(PageCalls, WaitsForTheCallsOfTheGivenWindowsOnly) {
  PageCalls calls;
  // Only labels starting with "note-" are waited on. The open "dashboard" call is ignored, so a
  // zero timeout already succeeds.
  auto from_note = [](std::string_view label) { return label.starts_with("note-"); };
  auto dashboard = calls.track("dashboard");
  EXPECT_TRUE(calls.wait_settled(from_note, std::chrono::milliseconds(0)));
  auto note = calls.track("note-1");
  // A note call is still being tracked, so the 1 ms wait must time out and return false.
  EXPECT_FALSE(calls.wait_settled(from_note, std::chrono::milliseconds(1)));
  // Resetting the handle on another thread ends the tracked call and wakes the waiter well before
  // the 10-second limit.
  std::thread finisher([&] { note.reset(); });
  EXPECT_TRUE(calls.wait_settled(from_note, std::chrono::seconds(10)));
  finisher.join();
}

}  // namespace
}  // namespace quova::testing
