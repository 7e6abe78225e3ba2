#include "windows/drag.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/announce.h"
#include "core/error.h"
#include "windows/geometry_save.h"
#include "windows/peek.h"
#include "store/store.h"
#include "windows/window_place.h"

namespace quova {

namespace {

// One drag, from the first poll until the button is let go or the window goes.
struct DragLoop {
  App& app;
  std::string label;
  DragMode mode;
  double margin = 0;                   // the margin the window was made with
  std::optional<std::string> note_id;  // set for a note window
  std::optional<Note> note;            // the dragged note as it was at the start
  std::vector<DropTarget> targets;
  std::optional<DropTarget> hovered;
};

bool is_note_label(const std::string& label) { return label.starts_with("note-"); }

// The paper of a note window in logical pixels; none when the window cannot be measured.
std::optional<LogicalRect> paper_rect(App& app, const std::string& label, const Note& note, double margin) {
  auto outer = live_outer_position(app, label);
  if (!outer) return std::nullopt;
  const Size paper = note_window_size(note);
  return LogicalRect{outer->x + margin, outer->y + margin, paper.w, paper.h};
}

void prepare(DragLoop& loop) {
  loop.margin = window_margin(loop.app, loop.label);
  if (!loop.note_id) return;
  loop.note = get_note_row(loop.app.core(), *loop.note_id);
  if (loop.note) loop.targets = drop_targets(loop.app);
}

void follow_pointer(DragLoop& loop) {
  const Point cursor = cursor_position(loop.app);
  const Point& grab = *loop.mode.follow_offset;
  loop.app.shell().move_window(loop.label, cursor.x - grab.x - loop.margin, cursor.y - grab.y - loop.margin);
}

std::optional<DropTarget> board_under(const DragLoop& loop) {
  auto paper = paper_rect(loop.app, loop.label, *loop.note, loop.margin);
  if (!paper) return std::nullopt;
  for (const auto& target : loop.targets)
    if (board_drop_position(*paper, target.rect)) return target;
  return std::nullopt;
}

void track_hover(DragLoop& loop) {
  auto now = board_under(loop);
  auto id_of = [](const std::optional<DropTarget>& t) {
    return t ? std::optional(t->board_id) : std::nullopt;
  };
  const bool changed = id_of(now) != id_of(loop.hovered);
  loop.hovered = std::move(now);
  if (changed) emit_board_hover(loop.app, id_of(loop.hovered), *loop.note_id);
}

// One look at the drag; false when it is over.
bool poll_once(DragLoop& loop) {
  const bool button_down = loop.app.platform().screen.primary_button_down();
  if (!loop.app.shell().has_window(loop.label)) return false;
  if (loop.mode.follow_offset) follow_pointer(loop);
  if (loop.note) track_hover(loop);
  return button_down;
}

template <class F>
void quietly(F&& step) {
  try {
    step();
  } catch (...) {
    // Each step at the end of a drag stands alone: one that fails does not keep the others from running.
  }
}

// The drag is over (or could not be followed): the window is no longer marked
// as dragged, the pages hear of it, and a window floated for the drag that does
// not have the focus goes back to its layer instead of staying in front.
void release(App& app, const std::string& label) {
  quietly([&] { app.core().with_ui([&](UiState& ui) { ui.dragging.erase(label); }); });
  Json payload = Json::object();
  payload["label"] = label;
  announce(app, "drag-end", payload);
  quietly([&] {
    const bool focused = app.shell().has_window(label) && app.shell().is_focused(label);
    if (!focused) end_reveal(app, label);
  });
  // Focus checks were put off while the drag held the keyboard; a focus that
  // really left our windows meanwhile ends the peek and the floats now.
  quietly([&] {
    const bool floating = app.core().with_ui([](UiState& ui) { return !ui.peeked.empty() || !ui.revealed.empty(); });
    if (floating) app.shell().run_after(kFocusCheckDelay, [&app] { peek_focus_check(app); });
  });
}

// Pins the note to the board it was let go over. A pin that fails leaves the
// window where it was let go and its stored place as it was.
bool drop_on_board(DragLoop& loop) {
  auto paper = paper_rect(loop.app, loop.label, *loop.note, loop.margin);
  if (!paper) return false;
  for (const auto& target : loop.targets) {
    auto offset = board_drop_position(*paper, target.rect);
    if (!offset) continue;
    const double zoom = std::isfinite(target.zoom) && target.zoom > 0 ? target.zoom : 1.0;
    try {
      pin_dropped_note(loop.app, *loop.note_id, target.board_id, {offset->x / zoom, offset->y / zoom});
    } catch (...) {
    }
    return true;
  }
  return false;
}

void finish(DragLoop& loop) {
  release(loop.app, loop.label);
  if (!loop.note_id) {
    save_window_geometry(loop.app, loop.label, false);
    return;
  }
  emit_board_hover(loop.app, std::nullopt, *loop.note_id);
  if (loop.note && drop_on_board(loop)) return;
  save_window_geometry(loop.app, loop.label, true);
}

void poll(const std::shared_ptr<DragLoop>& loop) {
  bool go_on = false;
  try {
    go_on = poll_once(*loop);
  } catch (...) {
    go_on = false;
  }
  if (go_on) {
    try {
      loop->app.shell().run_after(kDragPollPeriod, [loop] { poll(loop); });
      return;
    } catch (...) {
      // Cannot watch any longer: the drag ends here.
    }
  }
  try {
    finish(*loop);
  } catch (...) {
  }
}

void start(const std::shared_ptr<DragLoop>& loop) {
  try {
    prepare(*loop);
  } catch (...) {
    // No note or no boards: a plain drag without drop targets.
  }
  poll(loop);
}

}  // namespace

void begin_drag(App& app, const std::string& label, DragMode mode) {
  const bool fresh = app.core().with_ui([&](UiState& ui) { return ui.dragging.insert(label).second; });
  if (!fresh) return;
  try {
    float_briefly(app, label);
  } catch (...) {
    // The drag is followed all the same.
  }
  std::optional<std::string> note_id;
  if (is_note_label(label)) note_id = label.substr(5);
  auto loop =
      std::make_shared<DragLoop>(DragLoop{app, label, mode, 0, note_id, std::nullopt, {}, std::nullopt});
  try {
    app.shell().run_after(kDragStartDelay, [loop] { start(loop); });
  } catch (...) {
    release(app, label);
  }
}

std::optional<Point> board_drop_position(const LogicalRect& note, const LogicalRect& board) {
  const double cx = note.x + note.w / 2, cy = note.y + note.h / 2;
  const bool over = board.x <= cx && cx < board.x + board.w && board.y <= cy && cy < board.y + board.h;
  if (!over) return std::nullopt;
  // fmin/fmax: a side that is not a number loses, so the note lands at the frame.
  const double rx =
      std::fmin(std::fmax(note.x - board.x, kBoardFrame), std::fmax(board.w - kBoardFrame - note.w, kBoardFrame));
  const double ry =
      std::fmin(std::fmax(note.y - board.y, kBoardFrame), std::fmax(board.h - kBoardFrame - note.h, kBoardFrame));
  return Point{rx, ry};
}

std::vector<DropTarget> drop_targets(App& app) {
  try {
    const auto desktops = read_desktop_list(app.platform().registry);
    const auto boards = query_boards(app.core());
    std::vector<DropTarget> targets;
    for (auto it = boards.rbegin(); it != boards.rend(); ++it) {
      const Board& b = *it;
      if (b.collapsed || !app.shell().has_window("board-" + b.id)) continue;
      if (!shows_here(resolve_desktop(b.placement, b.desktop, desktops))) continue;
      targets.push_back(DropTarget{b.id, LogicalRect{b.x, b.y, b.w, b.h}, b.zoom});
    }
    return targets;
  } catch (...) {
    return {};
  }
}

void emit_board_hover(App& app, const std::optional<std::string>& board_id, const std::string& note_id) {
  Json payload = Json::object();
  payload["boardId"] = board_id ? Json(*board_id) : Json(nullptr);
  payload["noteId"] = note_id;
  announce(app, "board-hover", payload);
}

namespace drag_commands {

Json begin_drag(const Call& call) {
  if (!call.app.shell().has_window(call.caller)) throw Error("current webview is not a WebviewWindow");
  quova::begin_drag(call.app, call.caller, DragMode{});
  return nullptr;
}

}  // namespace drag_commands

}  // namespace quova
