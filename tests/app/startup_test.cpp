/*
 * Tests program start-up against a fake shell, registry, screen and window system. They cover the
 * data folder and migrated database, failures that stop the start, the welcome note and page, the
 * tray and no-tray paths, second starts and start actions. Program builds the fakes and an App
 * over them. Started additionally installs the handlers, runs setup and drains the shell's queued
 * tasks, so a test sees the state after start-up. seed writes notes into a migrated file before
 * any Program opens it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "app/start_actions.h"
#include "app/startup.h"
#include "core/error.h"
#include "store/database.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/sample_records.h"
#include "tray/no_tray_host.h"
#include "tray/tray_menu.h"
#include "support/test_app.h"

namespace quova {
namespace {

using support::TempDir;

struct Program {
  // Members are built in declaration order, so every fake exists before App is given references to
  // them.
  explicit Program(std::filesystem::path data_dir) : shell(std::move(data_dir)), app(shell, {registry, screen, windows}) {}
  FakeShell shell;
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  App app;
};

// Each call opens its own connection and reads the schema version the migrations left in the file.
std::int64_t user_version(const std::filesystem::path& db) {
  Connection conn = open_database(db);
  Statement st = conn.prepare("PRAGMA user_version");
  st.step();
  return st.integer(0);
}

std::vector<std::string> index_names(const std::filesystem::path& db) {
  Connection conn = open_database(db);
  // The filter on sql leaves out the indexes SQLite makes itself for keys and unique columns, so
  // only explicitly created indexes are compared. Ordering by name makes the list comparable as a
  // whole.
  Statement st = conn.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
  std::vector<std::string> names;
  while (st.step()) names.push_back(st.text(0));
  return names;
}

TEST(SetupApp, FirstStartCreatesTheFolderAndAMigratedDatabase) {
  TempDir tmp;
  // This folder does not exist yet, and neither does its parent, so setup must create every level.
  auto data = tmp.path() / "nested" / "com.ravix.wobbin";
  Program p(data);
  install_handlers(p.app);
  setup_app(p.app);
  EXPECT_TRUE(std::filesystem::exists(data / "wobbin.db"));
  // 4 is the version the file has after every migration has run.
  EXPECT_EQ(user_version(data / "wobbin.db"), 4);
  EXPECT_EQ(index_names(data / "wobbin.db"),
            (std::vector<std::string>{"links_board", "notes_board", "notes_live_created", "notes_live_updated",
                                      "notes_trashed"}));
  // The Core is in place and commands reach it.
  auto reply = p.shell.invoke("dashboard", "list_trash", nullptr);
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(reply->body, "[]");
}

TEST(SetupApp, StartsTheDailyBackupOnAThreadOfItsOwn) {
  TempDir tmp;
  Program p(tmp.path());
  setup_app(p.app);
  // No handlers are installed here; the test looks only at the names of the threads the fake shell
  // saw started.
  EXPECT_EQ(p.shell.started_threads(), std::vector<std::string>{"auto-backup"});
}

TEST(SetupApp, AFolderThatCannotBeMadeStopsTheStart) {
  TempDir tmp;
  // A plain file standing where a folder level must go makes folder creation fail.
  std::ofstream(tmp.path() / "blocker") << "a file where the folder should be";
  Program p(tmp.path() / "blocker" / "data");
  try {
    setup_app(p.app);
    FAIL() << "the start went on";
  } catch (const Error& e) {
    // The first entry of the error's chain names the step that failed.
    EXPECT_EQ(e.chain().front(), "creating data folder");
  }
  // After a failed start no Core is in place, so asking for it throws.
  EXPECT_THROW(p.app.core(), Error);
}

TEST(SetupApp, NoDataFolderFromTheShellStopsTheStart) {
  // The shell gives an empty path as its data folder.
  Program p{std::filesystem::path{}};
  EXPECT_THROW(setup_app(p.app), Error);
}

TEST(SetupApp, AnUnreadableDatabaseStopsTheStart) {
  TempDir tmp;
  // A non-empty file under the database's name that is not a database.
  std::ofstream(tmp.path() / "wobbin.db") << "this is not a database file, just text that is long enough";
  Program p(tmp.path());
  EXPECT_THROW(setup_app(p.app), Error);
}

// Root may write any file, so where the tests run as root (as in CI) the start
// is made as an ordinary user, in a child process.
void become_ordinary_user() {
  // setgid comes first because once the user id is dropped the group can no longer be changed. If
  // either call fails the child exits with 2, which does not match the expected 101.
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) std::_Exit(2);
}

TEST(SetupApp, AWriteProtectedDatabaseStopsTheStartNamingTheFile) {
  TempDir tmp;
  {
    Program first(tmp.path());
    setup_app(first.app);
  }
  // The folder is opened to everyone so the unprivileged child can reach it. That leaves the
  // file's own permissions as the only thing blocking a write.
  std::filesystem::permissions(tmp.path(), std::filesystem::perms::all);
  // The database is made read-only for owner, group and others alike.
  std::filesystem::permissions(tmp.path() / "wobbin.db",
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  // EXPECT_EXIT runs the block in a child process, so dropping root stays inside it. Both the exit
  // code and the text written to stderr must match.
  EXPECT_EXIT(
      {
        become_ordinary_user();
        Program p(tmp.path());
        try {
          setup_app(p.app);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s\n", error_text(e).c_str());
          // _Exit leaves the child at once, without running destructors or exit handlers.
          std::_Exit(101);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(101), "opening database: .*/wobbin\\.db is read-only");
}

TEST(SetupApp, ASecondStartKeepsTheData) {
  TempDir tmp;
  {
    Program first(tmp.path());
    setup_app(first.app);
    // The first Program is destroyed at the end of the block, before the second opens the same
    // file.
    set_setting(first.app.core(), "welcomed", "1");
  }
  Program second(tmp.path());
  setup_app(second.app);
  EXPECT_EQ(get_setting(second.app.core(), "welcomed"), "1");
  // A start on an already migrated file leaves its version as it was.
  EXPECT_EQ(user_version(tmp.path() / "wobbin.db"), 4);
}

// A program that went through set-up on one desktop, a tray host showing its
// icon or not.
struct Started : Program {
  explicit Started(const std::filesystem::path& dir, bool tray_host = true) : Program(dir) {
    // The host flag is set before setup, which decides on it, reads it.
    shell.set_tray_host(tray_host);
    // One desktop in the list, and the first one is current.
    registry.set_desktops({"One"}, 0);
    install_handlers(app);
    setup_app(app);
    // This runs the tasks setup queued, so windows and settings are in place before the test
    // looks.
    shell.drain();
  }
  // Only notes that are not in the trash.
  std::vector<Note> live() { return query_notes(app.core(), NoteFilter::Live); }
};

// Writes notes into a migrated file before the program starts on it.
void seed(const std::filesystem::path& dir, const std::vector<Note>& notes) {
  // The file is opened and migrated directly, without an App, so the notes are stored before
  // setup's first look at the database.
  Core core(open_database(dir / "wobbin.db"));
  core.with_db([](Connection& c) { run_migrations(c); });
  for (const auto& n : notes) save_note(core, n);
}

Note stored_note(const std::string& id, std::optional<std::int64_t> deleted_at) {
  Note n = support::plain_note(id);
  // nullopt keeps the note live. A value puts it in the trash.
  n.deletedAt = deleted_at;
  return n;
}

// The tray comes once the notes are on screen: a tray that cannot be built
// then ends the program, as a failed start does.
TEST(SetupApp, ATrayThatCannotBeBuiltStopsTheStart) {
  TempDir tmp;
  seed(tmp.path(), {stored_note("mine", std::nullopt)});
  Program p(tmp.path());
  // The next tray creation fails with this message.
  p.shell.fail_tray("no tray");
  try {
    setup_app(p.app);
    FAIL() << "the start went on";
  } catch (const ExitRequested& e) {
    // A failed start ends with exit code 101; the fake shell's exit surfaces as ExitRequested.
    EXPECT_EQ(e.code, 101);
  }
  EXPECT_TRUE(p.shell.window("note-mine")) << "the notes came first";
  // No shortcut is registered, which shows that the steps after the tray never ran.
  EXPECT_TRUE(p.shell.shortcuts().empty()) << "nothing after the tray was set up";
}

TEST(Welcome, FirstStartMakesOneWelcomeNoteWithItsWindow) {
  TempDir tmp;
  Started p(tmp.path());
  auto notes = p.live();
  ASSERT_EQ(notes.size(), 1u);
  // The start of the welcome text and the length of its stored content are both checked, so any
  // edit of that text changes this test.
  EXPECT_EQ(notes[0].plain.substr(0, 22), "Hi! I'm a wobbin note.");
  EXPECT_EQ(notes[0].content.size(), 739u);
  // The welcome note gets no layer of its own.
  EXPECT_FALSE(notes[0].layer.has_value());
  EXPECT_TRUE(p.shell.has_window("note-" + notes[0].id));
  EXPECT_EQ(get_setting(p.app.core(), "welcomed"), "1");
}

TEST(Welcome, ASecondStartMakesNoOtherAndReopensTheWindow) {
  TempDir tmp;
  std::string id;
  {
    Started first(tmp.path());
    // The id is taken before the first Program is destroyed at the end of the block.
    id = first.live().at(0).id;
  }
  Started second(tmp.path());
  // The welcomed setting from the first start prevents a second welcome note.
  EXPECT_EQ(second.live().size(), 1u);
  EXPECT_TRUE(second.shell.has_window("note-" + id));
}

TEST(Welcome, LiveNotesWithoutTheKeyGetNoWelcomeNote) {
  TempDir tmp;
  seed(tmp.path(), {stored_note("mine", std::nullopt)});
  Started p(tmp.path());
  auto notes = p.live();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].id, "mine");
  // Live notes alone mark the installation as welcomed.
  EXPECT_EQ(get_setting(p.app.core(), "welcomed"), "1");
}

TEST(Welcome, OnlyTrashedNotesStillGetTheWelcomeNote) {
  TempDir tmp;
  // Only a trashed note is stored, and it does not prevent the welcome note.
  seed(tmp.path(), {stored_note("old", 5)});
  Started p(tmp.path());
  auto notes = p.live();
  ASSERT_EQ(notes.size(), 1u);
  // The one live note is a new one, not the note from the trash.
  EXPECT_NE(notes[0].id, "old");
}

TEST(Welcome, FirstStartBuildsTheTrayAppliesTheSettingsAndShowsTheWelcomePage) {
  TempDir tmp;
  Started p(tmp.path());
  auto icon = p.shell.tray("quova");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->tooltip, "Quova Notes");
  // The icon's menu must equal what build_tray_menu makes for the same App.
  EXPECT_EQ(icon->menu, build_tray_menu(p.app));
  // Three shortcuts are registered, in this order.
  EXPECT_EQ(p.shell.shortcuts(), (std::vector<std::string>{"Control+Alt+D", "Control+Alt+N", "Control+Alt+S"}));
  auto dashboard = p.shell.window("dashboard");
  ASSERT_TRUE(dashboard);
  // The welcome fragment picks the welcome view of the dashboard page.
  EXPECT_EQ(dashboard->options.page, "dashboard.html#welcome");
  // Once the page has opened, welcome-v2 is written, so later starts skip it.
  EXPECT_EQ(get_setting(p.app.core(), "welcome-v2"), "1");
}

// The welcome page stands in front with the keyboard. It is opened before the
// welcome note shows, and the note asks for no focus of its own: a focus
// request made after the note showed would take the keys from a user who
// clicked into the note at once.
TEST(Welcome, TheWelcomePageTakesTheKeyboardBeforeTheWelcomeNoteShows) {
  TempDir tmp;
  Started p(tmp.path());
  const std::string note = "note-" + p.live().at(0).id;
  const auto labels = p.shell.window_labels();
  // Gives a label's position in the order the fake shell created windows.
  const auto at = [&](const std::string& label) {
    return std::distance(labels.begin(), std::find(labels.begin(), labels.end(), label));
  };
  EXPECT_LT(at("dashboard"), at(note)) << "the welcome page is opened first";
  EXPECT_EQ(p.shell.window(note)->focus_requests, 0) << "the welcome note asks for no focus";
  EXPECT_FALSE(p.shell.window(note)->focused);
  EXPECT_TRUE(p.shell.window("dashboard")->focused);
}

// Without a welcome page to follow, the welcome note comes in front and focused as any new note.
TEST(Welcome, AWelcomeNoteWithoutTheWelcomePageTakesTheKeyboard) {
  TempDir tmp;
  {
    Program before(tmp.path());
    install_handlers(before.app);
    setup_app(before.app);
    before.shell.drain();
    before.app.core().with_db([](Connection& c) {
      // With the welcomed key removed and every note trashed, the next start makes a welcome note
      // again. welcome-v2 stays set, so no welcome page opens.
      c.execute_batch("DELETE FROM settings WHERE key = 'welcomed'; UPDATE notes SET deleted_at = 1");
    });
  }
  Started p(tmp.path());
  ASSERT_EQ(p.live().size(), 1u);
  const std::string note = "note-" + p.live().at(0).id;
  EXPECT_FALSE(p.shell.has_window("dashboard"));
  // Exactly one focus request, made for the new note itself.
  EXPECT_EQ(p.shell.window(note)->focus_requests, 1);
  EXPECT_TRUE(p.shell.window(note)->focused);
}

TEST(Welcome, TheWelcomePageShowsOnceEvenForAnInstallationAlreadyWelcomed) {
  TempDir tmp;
  {
    Program before(tmp.path());
    setup_app(before.app);
    Core& core = before.app.core();
    // Only welcome-v2 is removed, leaving an installation that is welcomed but has not yet seen
    // the page.
    core.with_db([](Connection& c) { c.execute_batch("DELETE FROM settings WHERE key = 'welcome-v2'"); });
  }
  {
    Started again(tmp.path());
    // The welcomed key still holds, so no second welcome note is made.
    EXPECT_EQ(again.live().size(), 1u) << "no second welcome note";
    ASSERT_TRUE(again.shell.window("dashboard"));
    EXPECT_EQ(again.shell.window("dashboard")->options.page, "dashboard.html#welcome");
  }
  // The page was shown once, so the third start opens no dashboard.
  Started third(tmp.path());
  EXPECT_FALSE(third.shell.has_window("dashboard"));
}

TEST(Welcome, AWelcomePageThatCannotOpenStopsTheStartAndComesNextTime) {
  TempDir tmp;
  Note off_the_desktop = stored_note("mine", std::nullopt);
  // A hidden note keeps the library non-empty, so no welcome note is made, while giving no window
  // of its own.
  off_the_desktop.hidden = true;
  seed(tmp.path(), {off_the_desktop});
  {
    Program p(tmp.path());
    p.shell.fail_next_create("no window today");  // no note window: the first window made is the dashboard
    try {
      setup_app(p.app);
      FAIL() << "the start went on";
    } catch (const ExitRequested& e) {
      EXPECT_EQ(e.code, 101);
    }
    // welcome-v2 is written only after the page opened, so the next start tries the page again.
    EXPECT_FALSE(get_setting(p.app.core(), "welcome-v2"));
  }
  Started next(tmp.path());
  EXPECT_EQ(next.shell.window("dashboard")->options.page, "dashboard.html#welcome");
}

// Where nothing shows tray icons, the tray menu's Quit and its ways to the
// dashboard show nowhere: the dashboard has a menu of its own, and the welcome
// says how to reach the program.
TEST(NoTrayHost, AFirstStartWelcomesWithHowToReachTheProgramAndTheDashboardCanQuit) {
  TempDir tmp;
  // No tray host shows icons for this run.
  Started p(tmp.path(), false);
  ASSERT_TRUE(p.shell.window("dashboard"));
  EXPECT_EQ(p.shell.window("dashboard")->options.page, "dashboard.html#no-tray");
  // no-tray-told records that the tip was shown, so it is not repeated later.
  EXPECT_EQ(get_setting(p.app.core(), "no-tray-told"), "1");
  const TrayMenuItem quit{TrayMenuItem::Kind::Item, "quit", "Quit Quova Notes", true, false, "Control+Q", {}};
  // The dashboard's own menu is one submenu holding only the quit item.
  EXPECT_EQ(p.shell.window_menu("dashboard"),
            (TrayMenu{{TrayMenuItem::Kind::Submenu, "app", "Quova Notes", true, false, "", {quit}}}));
  // Told on the welcome page: nothing opens again later in the run.
  p.shell.take_announcements();
  // Three patience periods are well past the no-tray timer. Seeing no dashboard-page announcement
  // shows the tip is not sent again.
  p.shell.advance(kTrayHostPatience * 3);
  for (const auto& a : p.shell.announcements()) EXPECT_NE(a.event, "dashboard-page");
  try {
    // Choosing the quit item runs the same way out as the tray's Quit.
    p.shell.choose_window_menu_item("dashboard", "quit");
    p.shell.advance(std::chrono::milliseconds(0));  // once the pages have handed over what they held
    FAIL() << "Quit did not end the program";
  } catch (const ExitRequested& e) {
    // A quit requested by the user ends with exit code 0, unlike a failed start.
    EXPECT_EQ(e.code, 0);
  }
}

TEST(NoTrayHost, TheDashboardHasItsOwnMenuOnlyWhileNoTrayHostRuns) {
  TempDir tmp;
  Started p(tmp.path());
  EXPECT_EQ(p.shell.window("dashboard")->options.page, "dashboard.html#welcome");
  EXPECT_FALSE(get_setting(p.app.core(), "no-tray-told"));
  EXPECT_TRUE(p.shell.window_menu("dashboard").empty());
  p.shell.set_tray_host(false);
  // Losing the host gives the dashboard the no-tray menu while the program runs.
  EXPECT_EQ(p.shell.window_menu("dashboard"), dashboard_menu(false));
  EXPECT_FALSE(dashboard_menu(false).empty());
  p.shell.set_tray_host(true);
  EXPECT_TRUE(p.shell.window_menu("dashboard").empty());
  // With a host again the menu is empty, so choosing quit finds nothing and returns false.
  EXPECT_FALSE(p.shell.choose_window_menu_item("dashboard", "quit"));
}

TEST(NoTrayHost, ALaterStartTellsOnceWhenNoHostHasComeAfterAWhile) {
  TempDir tmp;
  { Started first(tmp.path()); }  // welcomed where a tray showed the icon
  {
    Started later(tmp.path(), false);
    // One millisecond short of the patience period, nothing has opened yet.
    later.shell.advance(kTrayHostPatience - std::chrono::milliseconds(1));
    EXPECT_FALSE(later.shell.has_window("dashboard"));
    // The no-tray page opens exactly when the patience period runs out.
    later.shell.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(later.shell.window("dashboard"));
    EXPECT_EQ(later.shell.window("dashboard")->options.page, "dashboard.html#no-tray");
    EXPECT_EQ(get_setting(later.app.core(), "no-tray-told"), "1");
  }
  Started again(tmp.path(), false);
  // no-tray-told is already set, so this start tells nothing however long it waits.
  again.shell.advance(kTrayHostPatience * 3);
  EXPECT_FALSE(again.shell.has_window("dashboard"));
}

TEST(NoTrayHost, AnOpenDashboardIsAskedForTheWelcomeThatTells) {
  TempDir tmp;
  { Started first(tmp.path()); }
  Started later(tmp.path(), false);
  // The second start opens the dashboard before the timer fires. The tip then reaches the open
  // page as an announcement rather than as a new window.
  on_second_instance(later.app, {}, {});
  later.shell.drain();
  // Announcements from opening the dashboard are cleared, so only the timer's announcement
  // remains.
  later.shell.take_announcements();
  later.shell.advance(kTrayHostPatience);
  // The announcement carries the event, its JSON payload and the target window's label.
  EXPECT_EQ(later.shell.take_announcements(),
            (std::vector<Announcement>{{"dashboard-page", "\"no-tray\"", std::string("dashboard")}}));
}

TEST(NoTrayHost, APanelThatComesUpSoonAfterTheProgramMeansNothingIsTold) {
  TempDir tmp;
  { Started first(tmp.path()); }
  Started later(tmp.path(), false);
  later.shell.advance(kTrayHostPatience / 2);
  // A host that arrives half-way through the patience period cancels the tip.
  later.shell.set_tray_host(true);
  later.shell.advance(kTrayHostPatience * 3);
  EXPECT_FALSE(later.shell.has_window("dashboard"));
  EXPECT_FALSE(get_setting(later.app.core(), "no-tray-told"));
}

TEST(SetupApp, SettingsThatCannotAllBeAppliedDoNotStopTheStart) {
  TempDir tmp;
  Program p(tmp.path());
  // The failing shortcut is skipped and the autostart error is ignored. The other two shortcuts
  // still register.
  p.shell.fail_shortcut("Control+Alt+S");
  p.shell.fail_launch_at_login("no autostart folder");
  setup_app(p.app);
  EXPECT_EQ(p.shell.shortcuts(), (std::vector<std::string>{"Control+Alt+D", "Control+Alt+N"}));
}

TEST(SecondInstance, BringsUpTheDashboardWithoutChangingItsPage) {
  TempDir tmp;
  Started p(tmp.path());
  p.shell.close_window("dashboard");
  // Arguments with no known action, plus a working directory.
  on_second_instance(p.app, {"quova-notes", "--anything"}, "/somewhere");
  p.shell.drain();
  ASSERT_TRUE(p.shell.window("dashboard"));
  // A plain page with no fragment, since this run was already welcomed.
  EXPECT_EQ(p.shell.window("dashboard")->options.page, "dashboard.html");

  p.shell.set_focused("dashboard", false);
  p.shell.take_announcements();
  on_second_instance(p.app, {}, {});
  p.shell.drain();
  EXPECT_TRUE(p.shell.window("dashboard")->focused);
  // An already open, unfocused dashboard is only focused. With no dashboard-page announcement, its
  // current view is left alone.
  for (const auto& a : p.shell.announcements()) EXPECT_NE(a.event, "dashboard-page");

  p.shell.close_window("dashboard");
  p.shell.fail_next_create("no window today");
  // A failed window creation is dropped without throwing out of the call.
  on_second_instance(p.app, {}, {});  // dropped
  EXPECT_FALSE(p.shell.has_window("dashboard"));
}

TEST(StartAction, ReadFromTheArgumentsAfterTheProgramName) {
  struct Case {
    std::vector<std::string> args;
    StartAction action;
  };
  // The first argument is the program name and is never read as an action. Matching is exact and
  // case-sensitive, and an unknown argument before an action does not stop it. When both actions
  // are given, Dashboard comes out.
  const std::vector<Case> cases = {
      {{}, StartAction::None},
      {{"quova-notes"}, StartAction::None},
      {{"quova-notes", "--new-note"}, StartAction::NewNote},
      {{"quova-notes", "--dashboard"}, StartAction::Dashboard},
      {{"quova-notes", "--sync", "--new-note"}, StartAction::NewNote},
      {{"quova-notes", "--dashboard", "--new-note"}, StartAction::Dashboard},
      {{"--new-note"}, StartAction::None},  // a program of that name, started bare
      {{"quova-notes", "new-note"}, StartAction::None},
      {{"quova-notes", "--new-note=1"}, StartAction::None},
      {{"quova-notes", "--NEW-NOTE"}, StartAction::None},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The case's arguments are joined for the failure message.
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(start_action_of(c.args), c.action) << shown;
  }
}

// The launcher's "New Note" reaches the running program as a second start:
// one new note with its window, as the tray's item makes it, and no dashboard.
TEST(SecondInstance, TheNewNoteActionMakesANoteWithItsWindow) {
  TempDir tmp;
  Started p(tmp.path());
  p.shell.close_window("dashboard");
  const auto before = p.live();
  on_second_instance(p.app, {"quova-notes", "--new-note"}, "/somewhere");
  p.shell.drain();
  const auto after = p.live();
  ASSERT_EQ(after.size(), before.size() + 1);
  // The new note is the one whose id was not there before.
  const auto made = *std::find_if(after.begin(), after.end(), [&](const Note& n) {
    return std::none_of(before.begin(), before.end(), [&](const Note& b) { return b.id == n.id; });
  });
  // The note gets no board id, so it is made on its own rather than on a board.
  EXPECT_FALSE(made.boardId);
  EXPECT_TRUE(p.shell.has_window("note-" + made.id));
  EXPECT_FALSE(p.shell.has_window("dashboard"));
}

TEST(SecondInstance, TheDashboardActionBringsUpTheDashboard) {
  TempDir tmp;
  Started p(tmp.path());
  p.shell.close_window("dashboard");
  const auto before = p.live().size();
  on_second_instance(p.app, {"quova-notes", "--dashboard"}, "/somewhere");
  p.shell.drain();
  ASSERT_TRUE(p.shell.window("dashboard"));
  EXPECT_EQ(p.shell.window("dashboard")->options.page, "dashboard.html");
  EXPECT_EQ(p.live().size(), before);
}

// The note is made off the main thread, which hears of later starts and
// runs every window: a slow database must not freeze the notes meanwhile.
TEST(StartAction, ANewNoteIsMadeOffTheMainThread) {
  TempDir tmp;
  Started p(tmp.path());
  const auto before = p.live().size();
  run_start_action(p.app, StartAction::NewNote);
  // Right after the call no note exists yet, because the work is only queued.
  EXPECT_EQ(p.live().size(), before) << "made at once, on the calling thread";
  p.shell.drain();
  // The note appears once the shell's queued work has been drained.
  EXPECT_EQ(p.live().size(), before + 1);
}

}  // namespace
}  // namespace quova
