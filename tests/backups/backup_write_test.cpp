/*
 * Checks the backup file layer: how backup dates and counted names are formed and read back, how
 * the device name is chosen, and how writes, pruning, reads and stale temporary files behave on a
 * real temporary folder. Most tests build on UtcZone, which sets the zone to UTC before each test
 * so local-minute dates match fixed text. WriteBackups adds a TestApp on fakes and an output
 * folder inside its temporary directory. The last test sends each path-taking command through the
 * shell's invoke handler and then runs the automatic backup, to show that a path holding NUL is
 * refused before anything reaches the disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

#include "backup_fixture.h"
#include "backups/backup_names.h"
#include "backups/auto_backup.h"
#include "backups/backups.h"
#include "commands/dispatcher.h"
#include "store/settings_store.h"
#include "store/store.h"
#include "support/error_of.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace quova::testing {
namespace {

namespace fs = std::filesystem;
using support::error_of;

class UtcZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setting TZ alone is not enough for functions that cache the zone; tzset makes the C library
    // read it again before backup_date_text formats local time.
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

using BackupNames = UtcZone;

// Times are in milliseconds and round down to the minute: 1'700'000'059'999 is 59.999 seconds into
// 22.14 and still shows 22.14. The value -1 lands in the minute before the epoch, not in 00.00.
TEST_F(BackupNames, DatesAreLocalMinutes) {
  EXPECT_EQ(backup_date_text(0), "1970-01-01 00.00");
  EXPECT_EQ(backup_date_text(1'700'000'059'999), "2023-11-14 22.14");
  EXPECT_EQ(backup_date_text(-1), "1969-12-31 23.59");
}

// A name counts only if it is exactly the prefix, a space, a "YYYY-MM-DD HH.MM" date, an optional
// counter in parentheses and a lowercase ".json". The plain name stands for counter 1, so a
// written "(1)" is rejected, as are a non-numeric counter, a date without time and a prefix
// followed by more letters.
TEST(BackupNameOrder, ReadsTheDateAndCounterOfItsOwnNamesOnly) {
  using Order = std::optional<BackupNameOrder>;
  EXPECT_EQ(backup_name_order("Before restore 2024-01-02 03.04.json", "Before restore"),
            (Order{{"2024-01-02 03.04", 1}}));
  EXPECT_EQ(backup_name_order("Before restore 2024-01-02 03.04 (12).json", "Before restore"),
            (Order{{"2024-01-02 03.04", 12}}));
  for (const char* other : {"Before restore 2024-01-02 03.04.JSON", "Before restore 2024-01-02.json",
                            "Before restore 2024-01-02 03.04 (1).json", "Before restore 2024-01-02 03.04 (x).json",
                            "Before restored 2024-01-02 03.04.json", "notes.json"})
    EXPECT_EQ(backup_name_order(other, "Before restore"), std::nullopt) << other;
}

// The caller's COMPUTERNAME and HOSTNAME are saved first and put back at the end, so the test
// leaves its environment as it found it when those variables were set.
TEST(DeviceName, FallsBackFromComputerNameToHostNameToTheSystemsName) {
  const char* saved_computer = std::getenv("COMPUTERNAME");
  const char* saved_host = std::getenv("HOSTNAME");
  std::string computer = saved_computer ? saved_computer : "", host = saved_host ? saved_host : "";
  // A COMPUTERNAME that is set but empty still wins over HOSTNAME: device_name returns "" rather
  // than falling through.
  setenv("COMPUTERNAME", "", 1);
  setenv("HOSTNAME", "box", 1);
  EXPECT_EQ(device_name(), "");
  unsetenv("COMPUTERNAME");
  EXPECT_EQ(device_name(), "box");
  unsetenv("HOSTNAME");
  // The buffer is zeroed and gethostname is given one byte less than its size, so the name stays
  // NUL-terminated even if it is cut short.
  char system_name[256] = {};
  gethostname(system_name, sizeof system_name - 1);
  EXPECT_EQ(device_name(), system_name);
  if (saved_computer) setenv("COMPUTERNAME", computer.c_str(), 1);
  if (saved_host) setenv("HOSTNAME", host.c_str(), 1);
}

// TestApp owns a temporary directory. The "out" folder beneath it is not created here, so each
// test either makes it or relies on the code under test to make it.
class WriteBackups : public UtcZone {
 protected:
  support::TestApp t;
  fs::path dir = t.dir.path() / "out";
};

TEST_F(WriteBackups, WritesThroughATemporaryNameWithTheJsonPartExtension) {
  fs::create_directories(dir);
  // Each round plants a stale "notes.json.part" before writing. The final listing shows that none
  // of the three writes leaves a temporary file behind and that the stale one does not survive
  // writing notes.json.
  for (const char* name : {"plain", "notes.txt", "notes.json"}) {
    write_file(dir / "notes.json.part", "left from a crash");
    write_backup_file(dir / name, sample_backup());
    EXPECT_EQ(read_file(dir / name), backup_text(sample_backup())) << name;
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"notes.json", "notes.txt", "plain"}));
}

// A non-empty directory at the target makes the final rename fail. The error names the target, and
// only the directory is left, so the temporary file was removed.
TEST_F(WriteBackups, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  fs::create_directories(dir / "target.json" / "inside");
  EXPECT_EQ(error_of([&] { write_backup_file(dir / "target.json", sample_backup()); }),
            "saving " + (dir / "target.json").string() + ": Is a directory");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"target.json"});

  // When a plain file stands where the parent folder should be, creating the folder fails first,
  // and the file's contents stay unchanged.
  write_file(dir / "file", "x");
  EXPECT_EQ(error_of([&] { write_backup_file(dir / "file" / "b.json", sample_backup()); }).substr(0, 9),
            "creating ");
  EXPECT_EQ(read_file(dir / "file"), "x");
}

TEST_F(WriteBackups, IntoTheBackupsFolderNeverOverAnEarlierFile) {
  // The fixture's store is filled with the sample records so the summary counts have known values.
  store_backup_records(t.core(), sample_backup());
  BackupSummary first = write_backup_to_folder(t.app, dir, false);
  // Naming the backups folder itself does not nest a second one: all three writes land in the same
  // folder.
  BackupSummary second = write_backup_to_folder(t.app, dir / "Quova Notes Backups", false);
  BackupSummary third = write_backup_to_folder(t.app, dir, false);
  const fs::path folder = dir / "Quova Notes Backups";
  EXPECT_EQ(fs::path(first.path).parent_path(), folder);
  EXPECT_EQ(fs::path(second.path).parent_path(), folder);
  std::vector<std::string> names = {fs::path(first.path).filename().string(),
                                    fs::path(second.path).filename().string(),
                                    fs::path(third.path).filename().string()};
  // Within one minute: the plain name, then " (2)" and " (3)".
  if (backup_date_text(first.createdAt) == backup_date_text(third.createdAt)) {
    const std::string date = backup_date_text(first.createdAt);
    EXPECT_EQ(names, (std::vector<std::string>{"Quova Notes backup " + date + ".json",
                                               "Quova Notes backup " + date + " (2).json",
                                               "Quova Notes backup " + date + " (3).json"}));
  }
  EXPECT_EQ(names_in(folder).size(), 3u);
  // The summary counts three live notes (two pinned and one loose) and one trashed note, while the
  // file itself holds all four notes.
  EXPECT_EQ(first.notes, 3u);
  EXPECT_EQ(first.trashed, 1u);
  EXPECT_EQ(first.boards, 1u);
  EXPECT_TRUE(first.thisComputer);
  EXPECT_EQ(parse_backup(read_file(first.path)).notes.size(), 4u);
}

TEST_F(WriteBackups, PruningKeepsTheNewestByDateAndCounterAndDeletesOnlyPlainFiles) {
  fs::create_directories(dir);
  const std::string p = "Quova Notes auto-backup ";
  // Dates and counters decide the order, with counters compared as numbers. Among the five plain
  // auto-backups, the two newest are 2024-01-02 09.00 and 2024-01-01 10.00 (10), since (10) is
  // newer than (2).
  for (const std::string& name : std::vector<std::string>{p + "2024-01-01 10.00.json", p + "2024-01-01 10.00 (2).json", p + "2024-01-01 10.00 (10).json",
        p + "2024-01-02 09.00.json", p + "2023-12-31 23.59.json", "Quova Notes backup 2020-01-01 00.00.json",
        "notes.txt"})
    write_file(dir / name, "{}");
  // A directory and a symlink carry the two oldest matching names. Had they been counted, they
  // would be deleted first; they survive because only plain files are pruned.
  fs::create_directory(dir / (p + "2000-01-01 00.00.json"));
  fs::path outside = t.dir.path() / "elsewhere.json";
  write_file(outside, "keep me");
  fs::create_symlink(outside, dir / (p + "2001-01-01 00.00.json"));

  // The limit of 2 applies only to names under this prefix. The manual backup and notes.txt are
  // left alone.
  prune_backups(dir, "Quova Notes auto-backup", 2);

  EXPECT_EQ(names_in(dir), (std::vector<std::string>{
                               "Quova Notes auto-backup 2000-01-01 00.00.json",
                               "Quova Notes auto-backup 2001-01-01 00.00.json",
                               "Quova Notes auto-backup 2024-01-01 10.00 (10).json",
                               "Quova Notes auto-backup 2024-01-02 09.00.json",
                               "Quova Notes backup 2020-01-01 00.00.json",
                               "notes.txt",
                           }));
  // Removing the symlink, or leaving it in place, must not touch its target outside the folder.
  EXPECT_EQ(read_file(outside), "keep me");
}

TEST_F(WriteBackups, ReadingRefusesRelativeMissingTooLargeAndNonUtf8Files) {
  fs::create_directories(dir);
  EXPECT_EQ(error_of([] { absolute_path_argument("backups/b.json"); }),
            "\"backups/b.json\" is not an absolute path");
  EXPECT_EQ(error_of([&] { read_backup_file(dir / "none.json"); }),
            "reading " + (dir / "none.json").string() + ": No such file or directory");
  // The value holds a byte that is not valid UTF-8 on its own, so reading fails at decoding and
  // not later at parsing.
  write_file(dir / "latin1.json", "{\"app\":\"\xE9\"}");
  EXPECT_EQ(error_of([&] { read_backup_file(dir / "latin1.json"); }),
            "reading " + (dir / "latin1.json").string() + ": stream did not contain valid UTF-8");
  {
    // Seeking to 256 MiB and writing one byte makes the file exactly one byte over the limit,
    // usually without filling the disk, since the skipped range is a hole.
    std::ofstream big(dir / "big.json", std::ios::binary);
    big.seekp(256ll * 1024 * 1024);
    big.put('x');
  }
  EXPECT_EQ(error_of([&] { read_backup_file(dir / "big.json"); }),
            "reading " + (dir / "big.json").string() +
                ": the file is larger than 256 MiB, too large to be a Quova Notes backup");
}

// Temporary files are removed when they match one of the three backup prefixes, end in
// ".json.part" and are over an hour old. The 59-minute file may still be in the middle of being
// written, so it stays.
TEST_F(WriteBackups, TemporaryFilesThatKilledWritesLeftGoAtTheNextBackupOnceAnHourOld) {
  const fs::path folder = dir / "Quova Notes Backups";
  fs::create_directories(folder);
  const auto now = fs::file_time_type::clock::now();
  struct Part {
    std::string name;
    std::chrono::minutes age;
    bool removed;
  };
  const Part parts[] = {
      {"Quova Notes backup 2024-01-01 10.00.json.part", std::chrono::minutes(61), true},
      {"Quova Notes auto-backup 2024-01-02 10.00 (2).json.part", std::chrono::minutes(600), true},
      {"Before restore 2024-01-01 10.00.json.part", std::chrono::minutes(90), true},
      {"Quova Notes backup 2024-03-01 10.00.json.part", std::chrono::minutes(59), false},  // may be being written
      {"notes.json.part", std::chrono::minutes(600), false},                             // not ours
      {"Quova Notes backup 2024-01-01 10.00.json", std::chrono::minutes(600), false},    // a backup
  };
  for (const Part& part : parts) {
    write_file(folder / part.name, "{");
    // The ages are set on the files' times with the filesystem's own clock, so the test needs no
    // real waiting.
    fs::last_write_time(folder / part.name, now - part.age);
  }
  // A directory with a matching name and age is kept: only plain files are cleaned up.
  fs::create_directory(folder / "Quova Notes backup old.json.part");
  fs::last_write_time(folder / "Quova Notes backup old.json.part", now - std::chrono::hours(5));

  BackupSummary written = write_backup_to_folder(t.app, dir, false);

  for (const Part& part : parts) EXPECT_EQ(fs::exists(folder / part.name), !part.removed) << part.name;
  EXPECT_TRUE(fs::is_directory(folder / "Quova Notes backup old.json.part"));
  EXPECT_TRUE(fs::exists(written.path));
}

TEST_F(WriteBackups, EveryPathArgumentHoldingNulIsRefusedAndNothingIsWritten) {
  using namespace std::string_literals;
  fs::create_directories(dir);
  // Dashboard invocations are routed through invoke_handler, so each command runs with its real
  // argument checks.
  t.shell.set_invoke_handler(
      [this](Invocation call, Responder respond) { return invoke_handler(t.app, std::move(call), std::move(respond)); });
  const std::string at = (dir / "a").string();
  struct Case {
    const char* command;
    Json args;
  };
  // The std::string literals keep the embedded NUL. With plain char pointers, the text would stop
  // at the NUL and the path would look valid.
  const Case cases[] = {
      {"backup_to_file", {{"path", at + "\0b.json"s}}},
      {"backup_to_folder", {{"folder", at + "\0b"s}}},
      {"read_backup", {{"path", at + "\0b.json"s}}},
      {"restore_backup", {{"path", at + "\0b.json"s}, {"replace", true}}},
      {"restore_backup", {{"path", at + "\0b.json"s}, {"replace", false}}},
  };
  for (const Case& c : cases) {
    auto reply = t.shell.invoke("dashboard", c.command, c.args);
    ASSERT_TRUE(reply) << c.command;
    EXPECT_FALSE(reply->ok) << c.command;
    EXPECT_EQ(reply->body, "a path cannot hold a NUL character") << c.command;
  }
  EXPECT_TRUE(names_in(dir).empty());
  // A replacing restore writes a safety copy before it starts, so the missing "Safety backups"
  // folder shows that the path was refused before that step.
  EXPECT_FALSE(fs::exists(t.dir.path() / "Safety backups"));

  Settings settings = load_settings(t.core());
  settings.autoBackupFolder = at + "\0b"s;
  store_settings(t.core(), settings);
  // An automatic backup does not report through a reply. The refusal is kept under the
  // "auto-backup-error" setting, and again no file appears.
  run_auto_backup_if_due(t.app, 1'000'000'000'000);
  EXPECT_EQ(get_setting(t.core(), "auto-backup-error"), "a path cannot hold a NUL character");
  EXPECT_TRUE(names_in(dir).empty());
}

}  // namespace
}  // namespace quova::testing
