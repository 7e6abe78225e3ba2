/*
 * Drives save_settings through the shell's invoke path from the dashboard. A valid save is stored,
 * applied, announced as "settings-changed" and answered with the compact JSON of the settings.
 * Arguments that do not read change nothing. An apply failure is answered only after the store and
 * the announcement. Other tests check when note windows are remade, when a backup runs, and that
 * overlapping saves keep the stored and registered shortcuts in step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "commands/dispatcher.h"
#include "core/clock.h"
#include "model/settings.h"
#include "notes/note_windows.h"
#include "settings/settings_commands.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/sample_records.h"
#include "support/test_app.h"

namespace quova {
namespace {

struct SaveSettings : ::testing::Test {
  support::TestApp t;

  void SetUp() override {
    t.registry.set_desktops({"One"}, 0);
    // Routes every invoke through invoke_handler, so calls go through the same argument checks as
    // a real page.
    t.shell.set_invoke_handler(
        [this](Invocation call, Responder respond) { return invoke_handler(t.app, std::move(call), std::move(respond)); });
  }
  std::optional<Reply> save(const Settings& settings) {
    return t.shell.invoke("dashboard", "save_settings", Json{{"settings", settings_to_json(settings)}});
  }
  // Only "settings-changed" announcements are kept, so other events the save sends do not disturb
  // the checks.
  std::vector<Announcement> settings_changed() {
    std::vector<Announcement> out;
    for (auto& a : t.shell.announcements())
      if (a.event == "settings-changed") out.push_back(a);
    return out;
  }
};

// An empty peek shortcut registers nothing, leaving only Control+Alt+D and Control+Alt+N, and
// launch at login is turned on.
TEST_F(SaveSettings, StoresAppliesAnnouncesAndAnswersTheSettings) {
  Settings wanted;
  wanted.defaultColor = "mint";
  wanted.shortcutPeek = "";
  wanted.launchAtLogin = true;
  auto reply = save(wanted);
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "no reply");
  EXPECT_EQ(reply->body, to_compact(settings_to_json(wanted)));
  EXPECT_EQ(load_settings(t.core()), wanted);
  EXPECT_EQ(t.shell.shortcuts(), (std::vector<std::string>{"Control+Alt+D", "Control+Alt+N"}));
  EXPECT_TRUE(t.shell.launch_at_login());
  EXPECT_EQ(settings_changed(),
            (std::vector<Announcement>{{"settings-changed", to_compact(settings_to_json(wanted)), std::nullopt}}));
}

// Only defaultPen is sent, so every other field must equal its value in a default Settings.
TEST_F(SaveSettings, MissingKeysTakeTheirDefaults) {
  auto reply = t.shell.invoke("dashboard", "save_settings", Json{{"settings", {{"defaultPen", "marker"}}}});
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "no reply");
  Settings expected;
  expected.defaultPen = "marker";
  EXPECT_EQ(load_settings(t.core()), expected);
}

// A missing key, a number and an ill-typed field are each refused with the invalid-args text.
// Nothing is stored under "settings", nothing is announced and no shortcut is registered.
TEST_F(SaveSettings, ASettingsArgumentThatDoesNotReadChangesNothing) {
  for (const Json& args : {Json::object(), Json{{"settings", 5}}, Json{{"settings", {{"effects", "yes"}}}}}) {
    auto reply = t.shell.invoke("dashboard", "save_settings", args);
    ASSERT_TRUE(reply && !reply->ok) << args.dump();
    EXPECT_TRUE(reply->body.starts_with("invalid args `settings` for command `save_settings`")) << reply->body;
  }
  EXPECT_FALSE(get_setting(t.core(), "settings"));
  EXPECT_TRUE(settings_changed().empty());
  EXPECT_TRUE(t.shell.shortcuts().empty());
}

// The failed chord is the only error, yet the settings are stored, announced once, and the other
// two shortcuts registered.
TEST_F(SaveSettings, AFailureToApplyIsAnsweredAfterStoringAndAnnouncing) {
  t.shell.fail_shortcut("Control+Alt+S");
  Settings wanted;
  wanted.tilt = false;
  auto reply = save(wanted);
  ASSERT_TRUE(reply && !reply->ok);
  EXPECT_EQ(reply->body, "couldn't set Control+Alt+S: taken by another program");
  EXPECT_EQ(load_settings(t.core()), wanted);
  EXPECT_EQ(settings_changed().size(), 1u);
  EXPECT_EQ(t.shell.shortcuts().size(), 2u);
}

TEST_F(SaveSettings, OnlyAChangedDefaultLayerMakesTheNoteWindowsAgain) {
  Note follows = support::plain_note("follows");
  Note own = support::plain_note("own");
  own.layer = Layer::Top;
  save_note(t.core(), follows);
  save_note(t.core(), own);
  open_all_windows(t.app);
  t.shell.drain();
  // Moves both windows to 9999, 9999, so a window made again shows a different position.
  auto mark = [&] {
    for (const char* label : {"note-follows", "note-own"}) t.shell.set_outer_position(label, {9999, 9999});
  };
  auto made_again = [&](const char* label) { return t.shell.outer_position(label) != PhysicalPoint{9999, 9999}; };

  // A change to sounds alone leaves both windows. A change to defaultLayer remakes both, including
  // "own", which has its own Top layer.
  mark();
  Settings other;
  other.sounds = false;
  ASSERT_TRUE(save(other)->ok);
  EXPECT_FALSE(made_again("note-follows"));
  EXPECT_FALSE(made_again("note-own"));

  Settings normal = other;
  normal.defaultLayer = Layer::Normal;
  ASSERT_TRUE(save(normal)->ok);
  EXPECT_TRUE(made_again("note-follows"));
  EXPECT_TRUE(made_again("note-own"));
  EXPECT_TRUE(t.shell.has_window("note-follows") && t.shell.has_window("note-own"));
}

// A folder chosen for the daily backup gets its first backup at the save, not
// up to an hour later; a save that keeps the folder starts no backup.
TEST_F(SaveSettings, AChangedBackupFolderRunsTheDailyBackupsCheckAtOnce) {
  namespace fs = std::filesystem;
  const fs::path first = t.dir.path() / "first";
  const fs::path second = t.dir.path() / "second";
  const fs::path third = t.dir.path() / "third";
  for (const fs::path& folder : {first, second, third}) fs::create_directories(folder);
  auto backups_in = [](const fs::path& folder) {
    std::error_code ec;
    std::size_t count = 0;
    for (fs::directory_iterator it(folder / "Quova Notes Backups", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      ++count;
    return count;
  };
  // 25 hours before now, past the one-day gap, so a backup is due.
  const std::string long_ago = std::to_string(now_ms() - 25 * 3'600'000LL);
  struct Step {
    const char* what;
    std::string folder;
    bool last_backup_long_ago;
    fs::path written;  // where one backup more is, or empty for nowhere
  };
  const Step steps[] = {
      {"from none to a folder", first.string(), false, first},
      {"the same folder again, whatever the last backup", first.string(), true, {}},
      {"another folder a day after the last backup", second.string(), true, second},
      {"another folder within the day", third.string(), false, {}},
      {"a folder of spaces only", "   ", true, {}},
  };
  Settings settings;
  settings.defaultPen = "marker";
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A step that does not set it relies on the stamp left by the backups of earlier steps. That
    // is why the fourth step, straight after a backup, counts as within the day.
    if (step.last_backup_long_ago) set_setting(t.core(), "auto-backup-at", long_ago);
    const std::size_t before[] = {backups_in(first), backups_in(second), backups_in(third)};
    settings.autoBackupFolder = step.folder;
    // Flipping tilt makes each save differ from the stored settings, so whether a backup is
    // written turns on the folder and the last backup time alone.
    settings.tilt = !settings.tilt;  // every save changes something
    auto reply = save(settings);
    ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "no reply");
    const fs::path folders[] = {first, second, third};
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(backups_in(folders[i]), before[i] + (folders[i] == step.written ? 1 : 0)) << folders[i];
  }
  // The backup attempts recorded no error.
  EXPECT_EQ(get_setting(t.core(), "auto-backup-error"), "");
}

// Six threads each save their own pair of shortcuts 30 times. Afterwards the registered shortcuts
// must be exactly the new and peek chords of whichever save was stored last, so storing and
// applying keep one order across overlapping saves.
TEST_F(SaveSettings, OverlappingSavesLeaveTheShortcutsOfTheLastOneStored) {
  std::vector<std::thread> savers;
  for (int i = 1; i <= 6; ++i) {
    savers.emplace_back([this, i] {
      Settings s;
      s.shortcutNew = "Control+Alt+F" + std::to_string(i);
      s.shortcutPeek = "Control+Shift+F" + std::to_string(i);
      s.shortcutDashboard = "";
      const Json object{{"settings", settings_to_json(s)}};
      const Args args("save_settings", object);
      const std::string caller = "dashboard";
      for (int round = 0; round < 30; ++round) settings_commands::save_settings(Call{t.app, args, caller});
    });
  }
  for (auto& s : savers) s.join();
  const Settings stored = load_settings(t.core());
  auto registered = t.shell.shortcuts();
  std::sort(registered.begin(), registered.end());
  std::vector<std::string> expected{stored.shortcutNew, stored.shortcutPeek};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(registered, expected);
}

}  // namespace
}  // namespace quova
