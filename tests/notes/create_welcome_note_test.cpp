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
  EXPECT_EQ(
      welcome_plain(),
      "Hi! I'm a wobbin note.\nDrag me by my top strip\nHover me for my toolbar\nDrag my corner to resize\n"
      "Ctrl+Alt+N new note \u00B7 Ctrl+Alt+D Dashboard");
}

TEST_F(WelcomeNote, IsANewNoteFilledWithTheWelcomeAndAnnouncedTwice) {
  Settings settings;
  settings.shortcutNew = "Control+Shift+Q";  // the note names the defaults all the same
  settings.defaultLayer = Layer::Top;
  store_settings(core(), settings);

  create_welcome_note(app());
  auto notes = query_notes(core(), NoteFilter::Live);
  ASSERT_EQ(notes.size(), 1u);
  const Note& note = notes[0];
  EXPECT_EQ(note.content, welcome_content());
  EXPECT_EQ(note.plain, welcome_plain());
  EXPECT_FALSE(note.layer);  // it follows the default layer
  EXPECT_FALSE(note.boardId);
  EXPECT_GE(note.updatedAt, note.createdAt);
  EXPECT_TRUE(has_window(note.id));
  auto said = announcements();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].event, "data-changed");
  EXPECT_EQ(said[1], (Announcement{"note-changed", to_compact(note_to_json(note)), {}}));
}

}  // namespace
}  // namespace quova::testing
