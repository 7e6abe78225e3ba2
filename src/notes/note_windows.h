#pragma once
// Note windows: when a loose note has a window, the window's label, page
// address, refitting, and opening every note's window at start-up. Callable
// from any thread.

#include <string>
#include <string_view>

#include "core/app.h"
#include "model/records.h"
#include "windows/desktop_windows.h"
#include "windows/window_geometry.h"

namespace quova {

std::string note_label(std::string_view note_id);
// "note.html?id={}&m={}&enter={}", the id percent-encoded.
std::string note_page_address(std::string_view note_id, double margin, std::string_view enter);

// Creates or refreshes the window of a note, or closes it when the note must
// have none (pinned, hidden or trashed). Throws the shell's error when the
// window cannot be created.
void open_note_window(App& app, const Note& note, std::string_view enter, bool focus);
// Resizes an open note window to its paper plus the margin it was created with.
void fit_note_window(App& app, const Note& note);
// Opens the windows of every loose visible live note. Database errors are
// thrown; a window that fails is skipped.
void open_all_note_windows(App& app);
// Reloads the note behind a "note-" label and re-applies its window.
void reopen_note_window(App& app, const std::string& note_id);
// Main thread, when a compositing manager starts or stops: every note window is
// made again where it is, see-through or not as the screen now allows.
void remake_note_windows(App& app);

}  // namespace quova
