#pragma once
// Note windows: when a loose note has a window, the window's label, page
// address, size and place, refitting, closing, and opening every window at
// start-up; plus the monitor and cursor helpers every placement rule uses.
// Callable from any thread unless marked main-thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app.h"
#include "desktops/desktops.h"
#include "model/records.h"
#include "model/settings.h"

namespace quova {

struct Size {
  double w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

// A monitor's work area in logical pixels.
struct WorkArea {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WorkArea&) const = default;
};

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The paper size: the shape's base size times 0.4 when folded, else times scale.
Size note_window_size(const Note& note);
// The transparent margin round the paper: 22 with effects on, else 0.
double note_margin(const Settings& settings);
std::string note_label(std::string_view note_id);
// "note-…" (at least 5 chars) or "board-…" (at least 6 chars).
bool is_note_or_board_label(std::string_view label);
// "note.html?id={}&m={}&enter={}", the id percent-encoded.
std::string note_page_address(std::string_view note_id, double margin, std::string_view enter);

std::vector<WorkArea> monitor_work_areas(App& app);
std::optional<WorkArea> monitor_at(App& app, Point p);
Point cursor_position(App& app);
Point keep_on_screen(App& app, Point paper, Size size);
// The same rules on given areas (pure, for tests and callers that have them).
std::optional<WorkArea> monitor_at(const std::vector<WorkArea>& areas, Point p);
Point keep_on_screen(const std::vector<WorkArea>& areas, Point paper, Size size);

// Creates or refreshes the window of a note, or closes it when the note must
// have none (pinned, hidden or trashed). Throws the shell's error when the
// window cannot be created.
void open_note_window(App& app, const Note& note, std::string_view enter, bool focus);
// Resizes an open note window to its paper plus the margin it was created with.
void fit_note_window(App& app, const Note& note);
// The margin the window with this label was created with; the margin the
// settings give now for a label with no window of ours.
double window_margin(App& app, std::string_view label);
void close_window(App& app, std::string_view label);
// Opens the windows of every loose visible live note (and every board not off
// the desktop). Database errors are thrown; a window that fails is skipped.
void open_all_windows(App& app);
std::vector<std::string> note_and_board_windows(App& app);
// Reloads the record behind a label and re-applies its window; errors ignored.
void open_window_for_label(App& app, const std::string& label);
// Hands an open window to the layer machinery on the main thread.
void post_window_state(App& app, const std::string& label, const WindowDesktop& desktop, Layer layer,
                       bool focus);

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
