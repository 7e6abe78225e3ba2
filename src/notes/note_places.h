#pragma once
// Where a note shows, and the commands that change it: the list of live notes
// with a status and a location text, bringing a note's window forward for a
// moment, showing and hiding it, every desktop or one, and moving it to another
// desktop.

#include <chrono>
#include <string>
#include <vector>

#include "core/app.h"
#include "model/records.h"

namespace quova {

inline constexpr std::chrono::milliseconds kRevealTime{2500};

struct NoteListItem {
  Note note;
  std::string status;    // "here", "elsewhere", "everywhere", "board", "missing" or "hidden"
  std::string location;  // display text
};
// Live notes, oldest first.
std::vector<NoteListItem> list_notes(App& app);
// The same list as the compact JSON text of list_notes' reply: an array of the
// Note objects, each with "status" and then "location" after its own keys.
std::string list_notes_json(App& app);

struct RevealResult {
  bool shown = false;
  std::string location;
};
Json reveal_result_json(const RevealResult& result);

// Floats the window that shows the note (its own, or its board's) when it is on
// this desktop, for kRevealTime, and announces "note-reveal".
RevealResult reveal_note(App& app, const std::string& id);

// Puts the note back on the desktop; `here`, or when it would show nowhere, on
// the current desktop under the cursor (off its board, without its strings).
Note show_note(App& app, const std::string& id, bool here);
Note set_note_everywhere(App& app, const std::string& id, bool everywhere);
// Throws "that desktop no longer exists" for a key that matches no desktop.
Note move_note_to_desktop(App& app, const std::string& id, const DesktopKey& desktop);
// Takes the note off the desktop (its place is kept for its return).
void hide_note(App& app, const std::string& id);

}  // namespace quova
