#include "notes/welcome_note.h"

#include "model/patches.h"
#include "notes/create_note.h"
#include "notes/note_edits.h"

namespace quova {

namespace {

// One space of indentation per level; the editor reads it as ordinary JSON.
constexpr std::string_view kWelcomeDocument =
    "{\"type\":\"doc\",\"content\":[\n"
    " {\"type\":\"paragraph\",\"content\":[{\"type\":\"text\",\"text\":\"Hi! I'm a wobbin note.\"}]},\n"
    " {\"type\":\"taskList\",\"content\":[\n"
    "  {\"type\":\"taskItem\",\"attrs\":{\"checked\":false},\"content\":[{\"type\":\"paragraph\",\"content\":"
    "[{\"type\":\"text\",\"text\":\"Drag me by my top strip\"}]}]},\n"
    "  {\"type\":\"taskItem\",\"attrs\":{\"checked\":false},\"content\":[{\"type\":\"paragraph\",\"content\":"
    "[{\"type\":\"text\",\"text\":\"Hover me for my toolbar\"}]}]},\n"
    "  {\"type\":\"taskItem\",\"attrs\":{\"checked\":false},\"content\":[{\"type\":\"paragraph\",\"content\":"
    "[{\"type\":\"text\",\"text\":\"Drag my corner to resize\"}]}]},\n"
    "  {\"type\":\"taskItem\",\"attrs\":{\"checked\":false},\"content\":[{\"type\":\"paragraph\",\"content\":"
    "[{\"type\":\"text\",\"text\":\"SHORTCUTS\"}]}]}\n"
    " ]}\n"
    "]}";

constexpr std::string_view kShortcutsMark = "SHORTCUTS";

}  // namespace

std::string welcome_content() {
  std::string content(kWelcomeDocument);
  for (auto at = content.find(kShortcutsMark); at != std::string::npos;
       at = content.find(kShortcutsMark, at + kWelcomeShortcutLine.size())) {
    content.replace(at, kShortcutsMark.size(), kWelcomeShortcutLine);
  }
  return content;
}

std::string welcome_plain() {
  return "Hi! I'm a wobbin note.\nDrag me by my top strip\nHover me for my toolbar\nDrag my corner to "
         "resize\n" +
         std::string(kWelcomeShortcutLine);
}

void create_welcome_note(App& app) {
  Note note = create_note(app, std::nullopt, std::nullopt, false);
  NotePatch patch;
  patch.content = welcome_content();
  patch.plain = welcome_plain();
  apply_note_patch(app, note.id, patch);
}

}  // namespace quova
