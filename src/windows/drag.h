#pragma once
// Following the drag of a note or board window. The window manager moves the
// window (the page asks the shell to start the move); the program watches the
// primary button until it is let go, keeps the window in front meanwhile, tells
// the pages which board a dragged note is over, and then stores the window's
// new place. In follow mode (a note torn off a board, whose window did not
// exist when the press began) the program moves the window with the pointer.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "core/app.h"
#include "windows/desktop_windows.h"
#include "windows/window_geometry.h"

namespace quova {

inline constexpr std::chrono::milliseconds kDragStartDelay{30};
inline constexpr std::chrono::milliseconds kDragPollPeriod{12};

struct LogicalRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const LogicalRect&) const = default;
};

struct DragMode {
  // Set: the program moves the window, keeping the pointer at this offset from
  // the paper's top-left (logical pixels). None: the window manager moves it.
  std::optional<Point> follow_offset;
};

// A board a dragged note may be dropped on, as it was when the drag began.
struct DropTarget {
  std::string board_id;
  LogicalRect rect;  // the board's stored place and open size
  double zoom = 1;
  bool operator==(const DropTarget&) const = default;
};

// Any thread. Marks the label as dragged, floats its window and starts following
// the drag. A label already being dragged is left to the drag in progress.
void begin_drag(App& app, const std::string& label, DragMode mode);

// Where a note's top-left lands on a board, relative to the board window, when
// the note's centre is over the board; kept kBoardFrame inside the board's
// top-left edges, and inside its bottom-right ones when the note fits.
std::optional<Point> board_drop_position(const LogicalRect& note, const LogicalRect& board);

// The boards a note can be dropped on now, the one to win first: open windows of
// boards that are not folded and show on this desktop, last in the board list
// first. A store that cannot be read gives none.
std::vector<DropTarget> drop_targets(App& app);

// Announces "board-hover" {"boardId": id or null, "noteId": id} to every window.
void emit_board_hover(App& app, const std::optional<std::string>& board_id, const std::string& note_id);

namespace drag_commands {
// The calling window starts being dragged by the window manager.
Json begin_drag(const Call& call);
}  // namespace drag_commands

}  // namespace quova
