#pragma once
// The note and board windows on the desktop as one family: which labels belong
// to it, closing one, handing one to the layer machinery, floating one for a
// moment, and putting one back from its stored record. Callable from any
// thread unless marked main-thread.

#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "desktops/desktops.h"
#include "model/records.h"
#include "windows/window_geometry.h"

namespace quova {

// "note-…" (at least 5 chars) or "board-…" (at least 6 chars).
bool is_note_or_board_label(std::string_view label);
std::vector<std::string> note_and_board_windows(App& app);

// The margin the window with this label was created with; the margin the
// settings give now for a label with no window of ours.
double window_margin(App& app, std::string_view label);
void close_window(App& app, std::string_view label);
// Hands an open window to the layer machinery on the main thread.
void post_window_state(App& app, const std::string& label, const WindowDesktop& desktop, Layer layer,
                       bool focus);

// Opens the windows of every loose visible live note and every board that
// shows on a desktop. Database errors are thrown; a window that fails is skipped.
void open_all_windows(App& app);
// Reloads the record behind a label and re-applies its window; errors ignored.
void open_window_for_label(App& app, const std::string& label);

// Pins a note window let go over a board at `at` (board units). Errors are thrown.
void pin_dropped_note(App& app, const std::string& note_id, const std::string& board_id, Point at);

// Floats the window now and returns it to its layer 1.5 s later (longer while
// it has the focus or is dragged); for a window not open yet, leaves the mark
// that floats it when it is first shown.
void float_briefly(App& app, const std::string& label);
// The timed end of float_briefly: back to its layer unless it has the focus or
// is being dragged, in which case it stays in front.
void relayer_later(App& app, const std::string& label);
// Ends the float of one label and re-applies its window; nothing when the label
// was not floated.
void end_reveal(App& app, const std::string& label);

}  // namespace quova
