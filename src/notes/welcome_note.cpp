/*
 * Builds the welcome note shown on the first start. The editor document has a marker that is
 * replaced by the shortcut line, and a plain-text version is kept alongside it. welcome_once sets
 * the welcomed key and writes the note only when no live note exists, doing both in one
 * transaction. The window is shown only after commit, and only when the row was actually written.
 */
#include "notes/welcome_note.h"

#include "notes/create_note.h"
#include "store/statements.h"
#include "store/store.h"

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
  // The search resumes after the text just inserted, so the loop still ends if the replacement
  // line itself contains the mark.
  for (auto at = content.find(kShortcutsMark); at != std::string::npos;
       at = content.find(kShortcutsMark, at + kWelcomeShortcutLine.size())) {
    content.replace(at, kShortcutsMark.size(), kWelcomeShortcutLine);
  }
  return content;
}

std::string welcome_plain() {
  // These lines must stay in step with the document's texts, in the same order, whenever either
  // one is changed.
  return "Hi! I'm a wobbin note.\nDrag me by my top strip\nHover me for my toolbar\nDrag my corner to "
         "resize\n" +
         std::string(kWelcomeShortcutLine);
}

void welcome_once(App& app, bool focus) {
  Core& core = app.core();
  // Any stored value of the key counts as a finished first start, whatever that value is.
  if (get_setting(core, std::string(kWelcomedKey))) return;
  // The note is built before the transaction opens; if the insert is skipped, it is simply
  // dropped.
  Note note = new_placed_note(app, std::nullopt, std::nullopt, false);
  note.content = welcome_content();
  note.plain = welcome_plain();
  // The key, the look for live notes and the whole note in one transaction: a
  // start ended half way leaves either nothing done or a note with its text.
  const bool made = core.with_db([&](Connection& conn) {
    // IMMEDIATE takes the write lock at the start, so the check for live notes and the insert see
    // the same rows.
    Transaction tx(conn, "BEGIN IMMEDIATE");
    set_setting_in(conn, std::string(kWelcomedKey), "1");
    Statement live = prepare_checked(conn, "SELECT 1 FROM notes WHERE deleted_at IS NULL LIMIT 1", 0);
    // When step() finds no row, no untrashed note exists.
    const bool empty = !live.step();
    if (empty) upsert_note_row(conn, note);
    tx.commit();
    return empty;
  });
  if (made) show_new_note(app, note, focus);
}

}  // namespace quova
