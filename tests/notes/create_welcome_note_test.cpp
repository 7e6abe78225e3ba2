// The note a first start greets the user with.

#include <gtest/gtest.h>

#include "model/record_json.h"
#include "note_commands_fixture.h"
#include "notes/note_windows.h"
#include "notes/welcome_note.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova::testing {
namespace {

using WelcomeNote = NoteCommandsTest;

// The content is fixed down to its size and line count. No literal SHORTCUTS text may remain, and
// the last task item names the default key bindings.
TEST(WelcomeContent, IsTheDocumentWithTheDefaultShortcutsInPlace) {
  const std::string content = welcome_content();
  EXPECT_EQ(content.size(), 739u);
  EXPECT_EQ(content.find("SHORTCUTS"), std::string::npos);
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 8);

  Json doc = Json::parse(content);
  EXPECT_EQ(doc["type"], "doc");
  EXPECT_EQ(doc["content"][0]["content"][0]["text"], "Hi! I'm a wobbin note.");
  const Json& items = doc["content"][1]["content"];
  ASSERT_EQ(items.size(), 4u);
  const char* texts[] = {"Drag me by my top strip", "Hover me for my toolbar", "Drag my corner to resize",
                         "Ctrl+Alt+N new note \u00B7 Ctrl+Alt+D Dashboard"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i]["type"], "taskItem");
    EXPECT_EQ(items[i]["attrs"]["checked"], false);
    EXPECT_EQ(items[i]["content"][0]["content"][0]["text"], texts[i]);
  }
  // The plain text is the text of each paragraph and task item, joined by newlines.
  EXPECT_EQ(
      welcome_plain(),
      "Hi! I'm a wobbin note.\nDrag me by my top strip\nHover me for my toolbar\nDrag my corner to resize\n"
      "Ctrl+Alt+N new note \u00B7 Ctrl+Alt+D Dashboard");
}

TEST_F(WelcomeNote, IsANewNoteHoldingTheWelcomeFromItsFirstSave) {
  Settings settings;
  // A changed shortcut does not change the welcome text. The note also leaves its layer unset, so
  // it follows the default layer.
  settings.shortcutNew = "Control+Shift+Q";  // the note names the defaults all the same
  settings.defaultLayer = Layer::Top;
  store_settings(core(), settings);

  welcome_once(app());
  auto notes = query_notes(core(), NoteFilter::Live);
  ASSERT_EQ(notes.size(), 1u);
  const Note& note = notes[0];
  EXPECT_EQ(note.content, welcome_content());
  EXPECT_EQ(note.plain, welcome_plain());
  EXPECT_FALSE(note.layer);  // it follows the default layer
  EXPECT_FALSE(note.boardId);
  EXPECT_TRUE(has_window(note.id));
  EXPECT_EQ(get_setting(core(), "welcomed"), "1");
  EXPECT_EQ(events(), (std::vector<std::string>{"data-changed"}));

  // A second call makes nothing new, since "welcomed" is already "1".
  welcome_once(app());
  EXPECT_EQ(query_notes(core(), NoteFilter::Live).size(), 1u);
}

TEST_F(WelcomeNote, AFirstStartEndedHalfWayNeverLeavesAnEmptyNote) {
  // The start stops after the note is stored: its window cannot be made.
  shell().fail_next_create("no display");
  // Both the note and the "welcomed" key are written before the window is opened. A failed window
  // therefore leaves the full note behind and prevents a second welcome.
  EXPECT_THROW(welcome_once(app()), std::exception);
  auto notes = query_notes(core(), NoteFilter::Live);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].content, welcome_content());
  EXPECT_EQ(get_setting(core(), "welcomed"), "1");

  // The store refuses the note: neither the note nor the key is written, so
  // the next start makes it again.
  exec("DELETE FROM notes; DELETE FROM settings WHERE key = 'welcomed'");
  // If the insert itself is refused, neither the note nor the key is written, so a later start
  // tries again.
  refuse("INSERT");
  EXPECT_THROW(welcome_once(app()), std::exception);
  EXPECT_TRUE(query_notes(core(), NoteFilter::All).empty());
  EXPECT_FALSE(get_setting(core(), "welcomed"));
}

TEST_F(WelcomeNote, IsNotMadeWhereLiveNotesAreAlready) {
  // A library that already holds a live note gets no welcome note, but is still marked as
  // welcomed.
  put(sample_note("mine"));
  welcome_once(app());
  EXPECT_EQ(query_notes(core(), NoteFilter::Live).size(), 1u);
  EXPECT_EQ(get_setting(core(), "welcomed"), "1");
}

}  // namespace
}  // namespace quova::testing
