// Which area opens the window behind a label: notes and boards each own their
// windows, and the shared window machinery reaches them only through here.

#include "boards/board_window.h"
#include "notes/note_pins.h"
#include "notes/note_windows.h"
#include "windows/desktop_windows.h"

namespace quova {

void open_all_windows(App& app) {
  open_all_note_windows(app);
  open_all_board_windows(app);
}

void open_window_for_label(App& app, const std::string& label) {
  try {
    if (label.starts_with("note-")) reopen_note_window(app, label.substr(5));
    if (label.starts_with("board-")) reopen_board_window(app, label.substr(6));
  } catch (const std::exception&) {
    // Putting a window back is best effort: the record may be gone.
  }
}

void pin_dropped_note(App& app, const std::string& note_id, const std::string& board_id, Point at) {
  pin_note_at(app, note_id, board_id, at);
}

}  // namespace quova
