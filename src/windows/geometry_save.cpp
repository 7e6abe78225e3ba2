#include "windows/geometry_save.h"

#include <optional>
#include <set>
#include <utility>

#include "core/clock.h"
#include "windows/desktop_windows.h"
#include "windows/window_geometry.h"
#include "store/statements.h"
#include "windows/window_place.h"

namespace quova {

namespace {

// Column updates only: the rest of the record may have changed since the move
// (a text save, a pin, a resize) and must not be written over with an old copy.
constexpr std::string_view kSaveNotePlace =
    "UPDATE notes SET x = ?2, y = ?3 WHERE id = ?1 AND board_id IS NULL AND deleted_at IS NULL";
constexpr std::string_view kSaveDraggedNotePlace =
    "UPDATE notes SET x = ?2, y = ?3, monitor = COALESCE(?4, monitor), touched_at = ?5 "
    "WHERE id = ?1 AND board_id IS NULL AND deleted_at IS NULL";
constexpr std::string_view kSaveBoardPlace = "UPDATE boards SET x = ?2, y = ?3 WHERE id = ?1";

void save_note_place(App& app, const std::string& id, Point paper, bool dragged, const std::string& label) {
  std::optional<std::string> monitor;
  if (dragged) monitor = app.shell().monitor_name(label);
  const std::int64_t now = now_ms();
  app.core().with_db([&](Connection& conn) {
    Statement stmt =
        dragged ? prepare_checked(conn, kSaveDraggedNotePlace, 5) : prepare_checked(conn, kSaveNotePlace, 3);
    stmt.bind(1, id);
    stmt.bind(2, paper.x);
    stmt.bind(3, paper.y);
    if (dragged) {
      stmt.bind(4, monitor);
      stmt.bind(5, now);
    }
    stmt.run();
  });
}

void save_board_place(App& app, const std::string& id, Point outer) {
  app.core().with_db([&](Connection& conn) {
    Statement stmt = prepare_checked(conn, kSaveBoardPlace, 3);
    stmt.bind(1, id);
    stmt.bind(2, outer.x);
    stmt.bind(3, outer.y);
    stmt.run();
  });
}

}  // namespace

void save_window_geometry(App& app, const std::string& label, bool dragged_note) {
  try {
    const bool note = label.starts_with("note-");
    if (!note && !label.starts_with("board-")) return;
    if (!app.shell().has_window(label)) return;
    auto outer = live_outer_position(app, label);
    if (!outer) return;
    if (note) {
      const double margin = window_margin(app, label);
      save_note_place(app, label.substr(5), {outer->x + margin, outer->y + margin}, dragged_note, label);
    } else {
      save_board_place(app, label.substr(6), *outer);
    }
  } catch (...) {
    // A place that cannot be written is written by the window's next move.
  }
}

void save_geometry_later(App& app, const std::string& label, std::uint64_t generation) {
  auto core = app.core_ref();
  if (!core) return;
  bool latest = core->with_ui([&](UiState& ui) {
    auto it = ui.move_generation.find(label);
    if (it == ui.move_generation.end() || it->second != generation) return false;
    ui.places_unsaved.erase(label);
    return true;
  });
  if (latest) save_window_geometry(app, label, false);
}

void save_unsaved_places(App& app) {
  auto core = app.core_ref();
  if (!core) return;
  // A window being dragged has its place written only at the end of the drag,
  // which may not come now.
  const std::set<std::string> labels = core->with_ui([](UiState& ui) {
    std::set<std::string> unsaved = std::exchange(ui.places_unsaved, {});
    unsaved.insert(ui.dragging.begin(), ui.dragging.end());
    return unsaved;
  });
  for (const std::string& label : labels) save_window_geometry(app, label, false);
}

}  // namespace quova
