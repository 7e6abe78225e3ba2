// Which area opens the window behind a label: notes and boards each own their
// windows, and the shared window machinery reaches them only through here.

#include "notes/note_windows.h"
#include "windows/desktop_windows.h"

namespace quova {

void open_all_windows(App& app) {
  open_all_note_windows(app);
  // Board windows come with the boards; there are none to open yet.
}

void open_window_for_label(App& app, const std::string& label) {
  try {
    if (label.starts_with("note-")) reopen_note_window(app, label.substr(5));
  } catch (const std::exception&) {
    // Putting a window back is best effort: the record may be gone.
  }
}

}  // namespace quova
