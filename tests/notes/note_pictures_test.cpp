// The pictures sleeping note windows show: what keys them, where they are
// kept, and that a note's pictures go with the note.

#include "windows/note_pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/clock.h"
#include "model/record_json.h"
#include "notes/note_windows.h"
#include "note_commands_fixture.h"
#include "store/settings_store.h"
#include "support/sample_records.h"
#include "support/temp_dir.h"

namespace quova::testing {
namespace {

// Milliseconds in one day, the unit the paper age cases step by.
constexpr std::int64_t kDay = 86'400'000;

// Creates or truncates the file and writes one byte, which is enough for the picture code to find
// a file.
void touch_file(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

// Keeps only the permission bits, so a folder made as 0700 compares as 0700 whatever its type bits
// are.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

// Age levels from the touch time: under 3 days is 0, from 3 days it is 1, from 7 days 2 and from
// 21 days 3. For example, 3 days less 1 ms stays 0, a touch time of 0 gives 3, and a touch a day
// in the future counts as 0.
TEST(PaperAge, StepsAtThreeSevenAndTwentyOneDays) {
  const std::int64_t now = 100 * kDay;
  const std::vector<std::pair<std::int64_t, int>> cases{
      {now, 0}, {now - 3 * kDay + 1, 0}, {now - 3 * kDay, 1}, {now - 7 * kDay + 1, 1},
      {now - 7 * kDay, 2}, {now - 21 * kDay, 3}, {0, 3}, {now + kDay, 0},
  };
  for (auto [touched, level] : cases) EXPECT_EQ(paper_age_level(touched, now), level) << touched;
}

// A baseline holding every input a picture key is made from; each check below changes one thing
// from it.
PictureInputs sample_inputs() {
  PictureInputs in;
  in.note = support::plain_note("n1");
  in.note.content = R"({"type":"doc","content":[]})";
  in.settings = default_settings();
  in.margin = 22;
  in.composited = true;
  in.look = "look-a";
  return in;
}

// Each change in the first list is something the page draws, so it must give a key other than the
// baseline's. Each change in the second list must leave the key equal.
TEST(PictureKey, ChangesWithEverythingThePageDraws) {
  const std::string base = picture_key(sample_inputs());
  const std::vector<std::pair<const char*, std::function<void(PictureInputs&)>>> drawn{
      {"id", [](auto& in) { in.note.id = "n2"; }},
      {"content", [](auto& in) { in.note.content = R"({"type":"doc"})"; }},
      {"plain", [](auto& in) { in.note.plain = "milk"; }},
      {"doodle", [](auto& in) { in.note.doodle = "[]"; }},
      {"color", [](auto& in) { in.note.color = "sky"; }},
      {"pen", [](auto& in) { in.note.pen = "marker"; }},
      {"ink", [](auto& in) { in.note.ink = "red"; }},
      {"text size", [](auto& in) { in.note.textSize = "L"; }},
      {"shape", [](auto& in) { in.note.shape = "wide"; }},
      {"paper", [](auto& in) { in.note.paper = "grid"; }},
      {"scale", [](auto& in) { in.note.scale = 1.25; }},
      {"fold", [](auto& in) { in.note.collapsed = true; }},
      {"front", [](auto& in) { in.note.layer = Layer::Top; }},
      {"effects", [](auto& in) { in.settings.effects = false; }},
      {"tilt", [](auto& in) { in.settings.tilt = false; }},
      {"aging", [](auto& in) { in.settings.aging = false; }},
      {"ink soak", [](auto& in) { in.settings.inkSoak = false; }},
      {"age", [](auto& in) { in.age = 1; }},
      {"margin", [](auto& in) { in.margin = 0; }},
      {"compositor", [](auto& in) { in.composited = false; }},
      {"look", [](auto& in) { in.look = "look-b"; }},
  };
  // A fresh baseline per case keeps each change alone, so a failure names the one input that left
  // the key as it was.
  for (const auto& [what, change] : drawn) {
    PictureInputs in = sample_inputs();
    change(in);
    EXPECT_NE(picture_key(in), base) << what;
  }
  // What the page does not draw leaves the picture as good as it was.
  const std::vector<std::pair<const char*, std::function<void(PictureInputs&)>>> not_drawn{
      {"place", [](auto& in) { in.note.x = 500, in.note.y = 40; }},
      {"times", [](auto& in) { in.note.updatedAt = 99, in.note.touchedAt = 99; }},
      {"wallpaper or normal layer", [](auto& in) { in.note.layer = Layer::Normal; }},
      {"placement", [](auto& in) { in.note.placement = Placement::All; }},
      {"sounds", [](auto& in) { in.settings.sounds = false; }},
      {"default colour", [](auto& in) { in.settings.defaultColor = "sky"; }},
  };
  for (const auto& [what, change] : not_drawn) {
    PictureInputs in = sample_inputs();
    change(in);
    EXPECT_EQ(picture_key(in), base) << what;
  }
  // Fields are kept apart: moving text from one field to the next is a change.
  PictureInputs a = sample_inputs(), b = sample_inputs();
  // Both pairs join to the text abc, so the keys can differ only if each field is kept apart from
  // the next.
  a.note.content = "ab", a.note.plain = "c";
  b.note.content = "a", b.note.plain = "bc";
  EXPECT_NE(picture_key(a), picture_key(b));
}

// A picture's file name is the note id, the key and .png, inside the given folder. An id that is
// empty, climbs out with .., holds a slash, a dot or a NUL byte, or runs to 65 characters gives no
// file.
TEST(PictureFiles, OnlySafeIdsNameAFile) {
  const std::filesystem::path folder = "/cache/pictures";
  EXPECT_EQ(picture_file(folder, "6f1c2a9e-0b1d", "00ff"), folder / "6f1c2a9e-0b1d.00ff.png");
  for (const std::string& id : std::vector<std::string>{"", "../x", "a/b", "a.b", std::string("a\0b", 3),
                                                         std::string(65, 'a')})
    EXPECT_FALSE(picture_file(folder, id, "00ff")) << id;
  // Reading a name back yields the id in front of the key, with or without the .part ending. A
  // name without a key, or one that is not a picture, yields none.
  EXPECT_EQ(picture_note_id("/c/n1.00ff.png"), "n1");
  EXPECT_EQ(picture_note_id("/c/n1.00ff.png.part"), "n1");
  EXPECT_FALSE(picture_note_id("/c/n1.png"));
  EXPECT_FALSE(picture_note_id("/c/notes.txt"));
}

// Preparing the folder leaves it at mode 0700, and preparing it again restores 0700 after it was
// widened to 0755.
TEST(PictureFiles, TheFolderIsTheUsersAloneAndKeepsOnlyWhatItIsTold) {
  support::TempDir dir;
  const auto folder = pictures_folder(dir.path() / "cache");
  ASSERT_TRUE(prepare_pictures_folder(folder));
  EXPECT_EQ(mode_of(folder), 0700u);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(prepare_pictures_folder(folder));
  EXPECT_EQ(mode_of(folder), 0700u);

  for (const char* name : {"keep.1.png", "gone.1.png", "gone.2.png", "keep.3.png.part", "readme.txt"})
    touch_file(folder / name);
  // With keep as the only id kept, three files go: both pictures of gone and keep's unfinished
  // .part. keep.1.png stays, and so does readme.txt, which is no picture.
  EXPECT_EQ(remove_pictures_except(folder, {"keep"}), 3u);
  EXPECT_TRUE(std::filesystem::exists(folder / "keep.1.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "readme.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "keep.3.png.part"));  // half-written: never finished
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.2.png"));

  // A file where the folder should be is no folder to keep pictures in.
  touch_file(dir.path() / "plain");
  // Preparing fails when the path is an ordinary file.
  EXPECT_FALSE(prepare_pictures_folder(dir.path() / "plain"));
}

using NotePictures = NoteCommandsTest;

// Pictures live in the folder that pictures_folder derives from the shell's app cache directory.
std::filesystem::path folder_of(FakeShell& shell) { return pictures_folder(shell.app_cache_dir()); }

// With pictures started, a window opened for a stored note gets a picture file named n1, its key
// and .png, in a 0700 folder, and opens asleep. A note made by new_note also gets a picture but
// starts awake.
TEST_F(NotePictures, AWindowOpensWithThePictureItsPageWouldShowAwakeForAnEntryEffect) {
  start_note_pictures(app());
  put_open(sample_note("n1"));
  auto picture = window_of("n1")->options.picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->file, folder_of(shell()) / ("n1." + picture->key + ".png"));
  EXPECT_EQ(mode_of(folder_of(shell())), 0700u);
  EXPECT_FALSE(window_of("n1")->options.start_awake);

  ok("new_note");
  auto notes = ok("list_notes");
  ASSERT_EQ(notes.size(), 2u);
  for (const auto& item : notes) {
    // Skips n1 so that only the window new_note opened is checked.
    if (item["id"] == "n1") continue;
    auto window = window_of(item["id"]);
    EXPECT_TRUE(window->options.picture) << "it may sleep later";
    EXPECT_TRUE(window->options.start_awake) << "a slapped note plays its entry live";
  }
}

// The keeper's expected picture for note-n1 must equal the one the window was given. A page's
// report of what it shows must match that key only when its note, settings and age agree with the
// store.
TEST_F(NotePictures, WhatThePageReportsKeysAsTheStoredNoteWhenTheyAgree) {
  start_note_pictures(app());
  Note note = put_open(sample_note("n1"));
  auto keeper = shell().picture_keeper();
  ASSERT_TRUE(keeper);
  const auto expected = keeper->expected("note-n1");
  ASSERT_TRUE(expected);
  EXPECT_EQ(*expected, *window_of("n1")->options.picture);

  auto report = [&](const Note& shown, int age) {
    Json state = {{"note", note_to_json(shown)}, {"settings", settings_to_json(current_settings(app()))},
                  {"age", age}};
    return keeper->key_of_page("note-n1", to_compact(state));
  };
  const int age = paper_age_level(note.touchedAt, now_ms());
  EXPECT_EQ(report(note, age), expected->key);
  Note stale = note;
  stale.content = R"({"type":"doc","content":[{"type":"paragraph"}]})";
  EXPECT_NE(report(stale, age), expected->key);
  // (age + 1) % 4 is always another of the four levels, so a page drawing the wrong age gets a
  // different key.
  EXPECT_NE(report(note, (age + 1) % 4), expected->key) << "drawn younger or older";
  Note other = note;
  other.id = "n2";
  // A report for n2 under note-n1's label, text that is not JSON, and a note with no fields all
  // give no key.
  EXPECT_FALSE(report(other, age)) << "a page speaks for its own note only";
  EXPECT_FALSE(keeper->key_of_page("note-n1", "{not json"));
  EXPECT_FALSE(keeper->key_of_page("note-n1", R"({"note":{}})"));

  // A change of the note is a new picture, and the old one is no longer kept.
  touch_file(expected->file);
  ASSERT_TRUE(std::filesystem::exists(expected->file));
  // Changing the color gives n1 a new key, and asking for the expected picture afterwards finds
  // the old key's file removed.
  ok("update_note", {{"id", "n1"}, {"patch", {{"color", "sky"}}}});
  const auto changed = keeper->expected("note-n1");
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->key, expected->key);
  EXPECT_FALSE(std::filesystem::exists(expected->file));
  // Only that note's finished pictures of other keys go: not the one on its
  // way for the key it has now, nor another note's.
  const auto on_its_way = changed->file.string() + ".part";
  const auto another = changed->file.parent_path() / "n2.1.png";
  for (const auto& file : {expected->file, std::filesystem::path(on_its_way), another}) touch_file(file);
  // Calling expected again is what sweeps: the recreated old-key file goes, while the .part for
  // the current key and n2's picture stay.
  ASSERT_TRUE(keeper->expected("note-n1"));
  EXPECT_FALSE(std::filesystem::exists(expected->file));
  EXPECT_TRUE(std::filesystem::exists(on_its_way));
  EXPECT_TRUE(std::filesystem::exists(another));
}

// Hidden and trashed notes, an unknown id and a board's label all have no expected picture.
TEST_F(NotePictures, NotesWithoutAWindowOfTheirOwnHaveNoPicture) {
  start_note_pictures(app());
  Note hidden = sample_note("h1");
  hidden.hidden = true;
  put(hidden);
  Note trashed = sample_note("t1");
  trashed.deletedAt = 5;
  put(trashed);
  auto keeper = *shell().picture_keeper();
  EXPECT_FALSE(keeper.expected("note-h1"));
  EXPECT_FALSE(keeper.expected("note-t1"));
  EXPECT_FALSE(keeper.expected("note-zz"));
  EXPECT_FALSE(keeper.expected("board-b1"));
}

// The refresh comes at ten minutes and not a millisecond before, then again ten minutes later.
TEST_F(NotePictures, TheAgingClockChecksThePicturesEveryTenMinutes) {
  start_note_pictures(app());
  const int before = shell().picture_refreshes();
  shell().advance(std::chrono::minutes(10) - std::chrono::milliseconds(1));
  EXPECT_EQ(shell().picture_refreshes(), before);
  shell().advance(std::chrono::milliseconds(1));
  EXPECT_EQ(shell().picture_refreshes(), before + 1);
  shell().advance(std::chrono::minutes(10));
  EXPECT_EQ(shell().picture_refreshes(), before + 2);
}

// Pictures for three stored notes and for an id with no note are made by hand. Purging one removes
// its picture and the unknown id's, but leaves live's.
TEST_F(NotePictures, APictureGoesWithItsNote) {
  start_note_pictures(app());
  for (const char* id : {"live", "purged", "trashed"}) put(sample_note(id));
  const auto folder = folder_of(shell());
  ASSERT_TRUE(prepare_pictures_folder(folder));
  for (const char* id : {"live", "purged", "trashed", "unknown"}) {
    touch_file(folder / (std::string(id) + ".1.png"));
    ASSERT_TRUE(std::filesystem::exists(folder / (std::string(id) + ".1.png")));
  }

  ok("purge_note", {{"id", "purged"}});
  EXPECT_FALSE(std::filesystem::exists(folder / "purged.1.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "unknown.1.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "live.1.png"));

  ok("trash_note", {{"id", "trashed"}});
  EXPECT_TRUE(std::filesystem::exists(folder / "trashed.1.png")) << "the trash can give it back";
  // Trashing kept the picture; emptying the trash removes it and still spares live's.
  ok("empty_trash");
  EXPECT_FALSE(std::filesystem::exists(folder / "trashed.1.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "live.1.png"));
}

// The sweep after a purge asks the store for ids alone: a note elsewhere in
// the library whose row no longer reads whole (a column of the wrong kind)
// does not keep the purged note's pictures on disk, and keeps its own.
TEST_F(NotePictures, APurgeSweepsPicturesThoughAnotherNoteDoesNotRead) {
  // Text in the unreadable note's x column makes loading it throw. purge_note must still remove
  // the purged note's picture and keep the unreadable note's, whose id is still stored.
  start_note_pictures(app());
  for (const char* id : {"unreadable", "purged"}) put(sample_note(id));
  core().with_db([](Connection& conn) { conn.execute_batch("UPDATE notes SET x = 'far left' WHERE id = 'unreadable'"); });
  ASSERT_THROW(load_note(core(), "unreadable"), std::exception);
  const auto folder = folder_of(shell());
  ASSERT_TRUE(prepare_pictures_folder(folder));
  for (const char* id : {"unreadable", "purged"}) touch_file(folder / (std::string(id) + ".1.png"));

  ok("purge_note", {{"id", "purged"}});
  EXPECT_FALSE(std::filesystem::exists(folder / "purged.1.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "unreadable.1.png"));
}

// Of the files made before start, start_note_pictures keeps live's finished picture. It removes
// both the picture of an id with no note and live's unfinished .part.
TEST_F(NotePictures, AStartClearsAwayPicturesOfNotesThatAreGone) {
  const auto folder = folder_of(shell());
  ASSERT_TRUE(prepare_pictures_folder(folder));
  put(sample_note("live"));
  touch_file(folder / "live.1.png");
  touch_file(folder / "gone.1.png");
  touch_file(folder / "live.2.png.part");
  ASSERT_TRUE(std::filesystem::exists(folder / "gone.1.png"));
  start_note_pictures(app());
  EXPECT_TRUE(std::filesystem::exists(folder / "live.1.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.1.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "live.2.png.part"));
}

// How many times the folder itself was opened (for reading its entries) while `act` ran.
int folder_reads_during(const std::filesystem::path& folder, const std::function<void()>& act) {
  // The watch is non-blocking, so the read loop below ends with -1 once every queued event is
  // taken instead of waiting.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  // Closes watched too: the same event twice in a row would be told once.
  EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
  act();
  int reads = 0;
  alignas(inotify_event) char buffer[64 * 1024];
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // An open of the watched folder itself arrives with IN_ISDIR and no name; opens of entries
      // inside carry their names and are not counted.
      if ((event->mask & IN_OPEN) && (event->mask & IN_ISDIR) && event->len == 0) ++reads;  // the folder itself
      // Events vary in length, so each step moves past the fixed header plus its name bytes.
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  return reads;
}

// Forty notes each have a picture of an older key, and one picture belongs to a note that is gone.
// Starting and opening every window must remove all of those old files while opening the folder
// for reading at most twice.
TEST_F(NotePictures, AStartReadsThePicturesFolderOnceHoweverManyNotesItOpens) {
  const auto folder = folder_of(shell());
  ASSERT_TRUE(prepare_pictures_folder(folder));
  constexpr int kNotes = 40;
  for (int i = 0; i < kNotes; ++i) {
    const std::string id = "n" + std::to_string(i);
    put(sample_note(id));
    touch_file(folder / (id + ".older.png"));  // what the note looked like before
  }
  touch_file(folder / "gone.1.png");
  const int reads = folder_reads_during(folder, [&] {
    start_note_pictures(app());
    open_all_note_windows(app());
  });
  // One read clears away the pictures of notes that are gone, one finds each note's older pictures.
  EXPECT_LE(reads, 2);
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.1.png"));
  for (int i = 0; i < kNotes; ++i) {
    const std::string id = "n" + std::to_string(i);
    ASSERT_TRUE(window_of(id) && window_of(id)->options.picture) << id;
    EXPECT_FALSE(std::filesystem::exists(folder / (id + ".older.png"))) << "a picture of what " << id << " no longer is";
  }
}

// A file sits where the pictures folder belongs, so preparing it fails; the window still opens,
// only without a picture.
TEST_F(NotePictures, ACacheThatCannotBeHadLeavesNotesTheirViews) {
  const auto cache = shell().app_cache_dir();
  std::filesystem::create_directories(cache);
  touch_file(cache / "pictures");  // a file where the folder should be
  start_note_pictures(app());
  put_open(sample_note("n1"));
  EXPECT_FALSE(window_of("n1")->options.picture);
}

}  // namespace
}  // namespace quova::testing
