#include "windows/window_events.h"

#include "windows/geometry_save.h"
#include "windows/layers.h"
#include "windows/desktop_windows.h"
#include "windows/peek.h"

namespace quova {

namespace {

void on_moved(App& app, Core& core, const std::string& label) {
  // A drag writes the place once, at its end.
  auto generation = core.with_ui([&](UiState& ui) -> std::optional<std::uint64_t> {
    if (ui.dragging.count(label)) return std::nullopt;
    ui.places_unsaved.insert(label);
    return ++ui.move_generation[label];
  });
  if (!generation) return;
  app.shell().run_after(kGeometrySaveDelay,
                        [&app, label, g = *generation] { save_geometry_later(app, label, g); });
}

void on_focus_lost(App& app, Core& core) {
  bool floating = core.with_ui([](UiState& ui) { return !ui.peeked.empty() || !ui.revealed.empty(); });
  if (floating) app.shell().run_after(kFocusCheckDelay, [&app] { peek_focus_check(app); });
}

}  // namespace

void handle_window_event(App& app, const std::string& label, const WindowEvent& event) {
  try {
    if (!is_note_or_board_label(label)) return;
    auto core = app.core_ref();
    if (!core) return;
    switch (event.kind) {
      case WindowEventKind::Moved:
        on_moved(app, *core, label);
        break;
      case WindowEventKind::Unfocused:
        on_focus_lost(app, *core);
        break;
      case WindowEventKind::Destroyed:
        // The native id may be given to another window next.
        forget_window(app, label);
        break;
      case WindowEventKind::Focused:
      case WindowEventKind::Resized:
        break;
    }
  } catch (...) {
    // Nothing to report to: the next move or focus change tries again.
  }
}

void install_window_event_handler(App& app) {
  app.shell().set_window_event_handler(
      [&app](const std::string& label, const WindowEvent& event) { handle_window_event(app, label, event); });
}

}  // namespace quova
