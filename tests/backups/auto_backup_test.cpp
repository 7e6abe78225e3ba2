/*
 * Tests the daily automatic backup in three layers: the due rule as a pure function of the last
 * and current times in milliseconds, then full runs against a fresh TestApp whose stored settings
 * name the target folder, then the search for cloud-sync folders under a home directory. In the
 * run tests, set_folder must come before run_auto_backup_if_due so the stored settings point at
 * the folder. Results are read back through the status JSON, the raw setting keys and the files
 * left on disk. The folder search gets its environment through an injected reader, so no real
 * variables are consulted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "backup_fixture.h"
#include "backups/auto_backup.h"
#include "backups/backups.h"
#include "core/clock.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/test_app.h"

namespace quova::testing {
namespace {

namespace fs = std::filesystem;

// A day is 86,400,000 ms: one millisecond short of it is not due, exactly a day is. A last time
// ahead of now also counts as due, and the extreme INT64_MIN to INT64_MAX pair must give true even
// though a plain signed subtraction would overflow.
TEST(AutoBackupDue, TwentyFourHoursAfterTheLastOrWhenTheLastLiesAhead) {
  struct Case {
    std::int64_t last, now;
    bool due;
  };
  const Case cases[] = {
      {0, 1'700'000'000'000, true},
      {1'000'000, 1'000'000 + 86'399'999, false},
      {1'000'000, 1'000'000 + 86'400'000, true},
      {1'000'000, 1'000'000, false},
      {1'000'001, 1'000'000, true},     // a clock that was wrong
      {INT64_MAX, 1'000'000, true},
      {INT64_MIN, INT64_MAX, true},     // no overflow
  };
  // Streams both times so a failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(auto_backup_due(c.last, c.now), c.due) << c.last << " " << c.now;
}

class AutoBackup : public ::testing::Test {
 protected:
  // Replaces the stored settings with a fresh Settings carrying only the folder and keep count;
  // keep defaults to 10.
  void set_folder(const std::string& folder, std::uint32_t keep = 10) {
    Settings settings;
    settings.autoBackupFolder = folder;
    settings.autoBackupKeep = keep;
    store_settings(t.core(), settings);
  }
  Json status() { return auto_backup_status(t.app); }
  std::optional<std::string> key(const char* name) { return get_setting(t.core(), name); }

  support::TestApp t;
  fs::path folder = t.dir.path() / "cloud";
  // The subfolder where the tests expect each backup file to land, inside the chosen folder.
  fs::path backups = folder / "Quova Notes Backups";
};

TEST_F(AutoBackup, WritesOnceADayAndRecordsWhereAndWhen) {
  fs::create_directories(folder);
  set_folder(folder.string());
  // With nothing stored yet, all three status fields are null.
  EXPECT_EQ(status(), Json::parse(R"({"lastAt":null,"lastPath":null,"lastError":null})"));
  // A stored time that is not a number must not block the run: the test below still expects one
  // file.
  set_setting(t.core(), "auto-backup-at", "abc");

  const std::int64_t now = now_ms();
  run_auto_backup_if_due(t.app, now);
  std::vector<std::string> written = names_in(backups);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written[0].starts_with("Quova Notes auto-backup ")) << written[0];
  Json after = status();
  const std::int64_t at = after["lastAt"].get<std::int64_t>();
  // The recorded time is the createdAt written inside the file itself.
  EXPECT_EQ(at, parse_backup(read_file(backups / written[0])).createdAt);
  EXPECT_EQ(after["lastPath"], (backups / written[0]).string());
  EXPECT_EQ(after["lastError"], nullptr);
  // After a success the raw error key holds an empty string, while status reports it as null.
  EXPECT_EQ(key("auto-backup-error"), "");

  // Using the recorded time as the base: 86,399,999 ms later writes nothing, 86,400,000 ms later
  // writes a second file.
  run_auto_backup_if_due(t.app, at + 86'399'999);
  EXPECT_EQ(names_in(backups).size(), 1u);
  run_auto_backup_if_due(t.app, at + 86'400'000);
  EXPECT_EQ(names_in(backups).size(), 2u);
}

// A folder of only spaces counts as unset: neither the error key nor the time key gets written.
TEST_F(AutoBackup, ABlankFolderDoesNothingAtAll) {
  set_folder("   ");
  run_auto_backup_if_due(t.app, now_ms());
  EXPECT_EQ(key("auto-backup-error"), std::nullopt);
  EXPECT_EQ(key("auto-backup-at"), std::nullopt);
}

TEST_F(AutoBackup, AFolderThatIsNotThereIsAnErrorAndNothingIsCreated) {
  struct Case {
    std::string folder;
    std::string error;
  };
  // Never created, standing for a drive that has gone away.
  const fs::path gone = t.dir.path() / "unplugged" / "drive";
  const Case cases[] = {
      {"D:\\Backups", "the backup folder \"D:\\Backups\" is not an absolute path"},
      {"relative/folder", "the backup folder \"relative/folder\" is not an absolute path"},
      {gone.string(), "the backup folder \"" + gone.string() + "\" is not there"},
  };
  // Earlier success values are seeded so the test can show a failure changes only lastError and
  // keeps lastAt and lastPath.
  set_setting(t.core(), "auto-backup-at", "5");
  set_setting(t.core(), "auto-backup-path", "/old/path.json");
  for (const Case& c : cases) {
    set_folder(c.folder);
    run_auto_backup_if_due(t.app, now_ms());
    EXPECT_EQ(status(), (Json{{"lastAt", 5}, {"lastPath", "/old/path.json"}, {"lastError", c.error}}));
  }
  // A failing folder must not be created, not even its missing parent.
  EXPECT_FALSE(fs::exists(t.dir.path() / "unplugged"));
  EXPECT_FALSE(fs::exists("relative"));
  EXPECT_FALSE(fs::exists("D:\\Backups"));

  // The next check, with the folder back, succeeds and clears the error.
  fs::create_directories(gone);
  // The folder is still the last case's path; the stored time 5 makes the run due, and the backups
  // subfolder is created inside it.
  run_auto_backup_if_due(t.app, now_ms());
  EXPECT_EQ(status()["lastError"], nullptr);
  EXPECT_EQ(names_in(gone / "Quova Notes Backups").size(), 1u);
}

// Two old automatic files plus the new one make three, and keep 1 removes both old ones. The
// manual backup is not an automatic one and survives. After sorting, the new file comes first
// because "auto-backup" sorts before "backup".
TEST_F(AutoBackup, KeepsOnlyTheNewestAutomaticBackups) {
  fs::create_directories(backups);
  for (const char* name : {"Quova Notes auto-backup 2020-01-01 00.00.json", "Quova Notes auto-backup 2020-01-02 00.00.json",
                           "Quova Notes backup 2019-01-01 00.00.json"})
    write_file(backups / name, "{}");
  set_folder(folder.string(), 0);  // 0 keeps one
  run_auto_backup_if_due(t.app, now_ms());
  std::vector<std::string> names = names_in(backups);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(backups / names[0], status()["lastPath"].get<std::string>());
  EXPECT_EQ(names[1], "Quova Notes backup 2019-01-01 00.00.json");
}

// Expected order: folders under Library/CloudStorage alphabetically by directory name, then the
// environment's consumer folder, then the plain home folder. The shared-libraries, unknown and
// work-drive folders are never listed, and neither are environment values that are relative or
// drive-letter paths.
TEST(CloudFolders, FindsTheFoldersThatExistOnceEachInTheirOrder) {
  support::TempDir home;
  const fs::path h = home.path();
  const fs::path storage = h / "Library/CloudStorage";
  for (const fs::path& dir :
       {storage / "GoogleDrive-me@example.com" / "My Drive", storage / "OneDrive-Personal",
        storage / "OneDrive-SharedLibraries-Team", storage / "OneDrive-Contoso", storage / "Dropbox",
        storage / "Unknown", h / "OneDrive", h / "Box", h / "work-drive"})
    fs::create_directories(dir);
  // Only the home-level entry is a file; the CloudStorage folder of the same name is still listed.
  write_file(h / "Dropbox", "");  // a file is no folder
  const std::map<std::string, std::string> env = {
      {"OneDriveConsumer", (h / "OneDrive").string()},
      {"OneDriveCommercial", "relative/work"},
      {"OneDrive", "G:\\My Drive"},
  };
  // An unlisted name returns nullopt, the same as an unset environment variable.
  auto reader = [&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  std::vector<CloudFolder> found = cloud_folders(h, reader);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const CloudFolder& f : found) pairs.emplace_back(f.name, f.path);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                       {"Dropbox", (storage / "Dropbox").string()},
                       {"Google Drive (me@example.com)", (storage / "GoogleDrive-me@example.com" / "My Drive").string()},
                       {"OneDrive (Contoso)", (storage / "OneDrive-Contoso").string()},
                       {"OneDrive", (storage / "OneDrive-Personal").string()},
                       {"OneDrive", (h / "OneDrive").string()},
                       {"Box", (h / "Box").string()},
                   }));
  // Without a home directory nothing is found, even though the reader still has values.
  EXPECT_TRUE(cloud_folders(std::nullopt, reader).empty());
}

// The environment may spell the home folder's OneDrive otherwise: each
// spelling of one folder is the same entry, listed once under the first name
// found for it, with the path as first found.
TEST(CloudFolders, EverySpellingOfOneFolderIsListedOnce) {
  support::TempDir home;
  const std::string h = home.path().string();
  fs::create_directories(home.path() / "OneDrive");
  fs::create_directories(home.path() / "OneDrive - Contoso");
  fs::create_directories(home.path() / "Unknown");
  using Found = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* consumer;
    const char* commercial;
    const char* onedrive;
    Found found;
  };
  // A trailing slash, a "." part, repeated slashes or a ".." detour still name one folder, and the
  // entry keeps the text as first given. In the last case the commercial variable adds a separate
  // "(work)" entry.
  const Case cases[] = {
      {"/OneDrive/", nullptr, "/./OneDrive", {{"OneDrive", h + "/OneDrive/"}}},
      {"/OneDrive///", "//OneDrive", "/OneDrive/.", {{"OneDrive", h + "/OneDrive///"}}},
      {nullptr, nullptr, "/Unknown/../OneDrive", {{"OneDrive", h + "/Unknown/../OneDrive"}}},
      {"/./OneDrive", "/OneDrive - Contoso/", "/OneDrive - Contoso",
       {{"OneDrive", h + "/./OneDrive"}, {"OneDrive (work)", h + "/OneDrive - Contoso/"}}},
  };
  for (const Case& c : cases) {
    // Labels failures with the case's first expected path.
    SCOPED_TRACE(c.found.front().second);
    const std::map<std::string, const char*> env = {
        {"OneDriveConsumer", c.consumer}, {"OneDriveCommercial", c.commercial}, {"OneDrive", c.onedrive}};
    auto reader = [&](const char* name) -> std::optional<std::string> {
      // A name other than the three would throw from at(); a null tail stands for an unset
      // variable.
      const char* tail = env.at(name);
      if (!tail) return std::nullopt;
      return h + tail;
    };
    Found found;
    for (const CloudFolder& f : cloud_folders(home.path(), reader)) found.emplace_back(f.name, f.path);
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
}  // namespace quova::testing
