// Closing a desktop window and handing one to the layer machinery: the same
// for notes and boards.

#include "windows/desktop_windows.h"

#include "store/settings_store.h"
#include "windows/layers.h"
#include "windows/window_geometry.h"
#include "windows/window_margins.h"

namespace quova {

// The length checks add nothing beyond starts_with: the bare label "note-" still counts.
bool is_note_or_board_label(std::string_view label) {
  return (label.size() >= 5 && label.starts_with("note-")) || (label.size() >= 6 && label.starts_with("board-"));
}

std::vector<std::string> note_and_board_windows(App& app) {
  std::vector<std::string> labels;
  // The labels are taken from the shell's own list of windows, so a note or board with no window
  // is not included.
  for (auto& label : app.shell().window_labels())
    if (is_note_or_board_label(label)) labels.push_back(std::move(label));
  return labels;
}

double window_margin(App& app, std::string_view label) {
  if (auto margin = app.margins().find(label)) return *margin;
  return note_margin(current_settings(app));
}

void close_window(App& app, std::string_view label) {
  Shell& shell = app.shell();
  if (shell.has_window(label)) {
    // The handle is forgotten while the window still exists, because after closing it can no
    // longer be looked up.
    if (auto handle = shell.native_handle(label)) forget_window(app, *handle);
    try {
      shell.close_window(label);
    } catch (const std::exception&) {
    }
  }
  // These clean-ups run even when no window had the label, so they also drop leftovers for a
  // window that is already gone.
  app.margins().forget(label);
  if (auto core = app.core_ref()) {
    core->with_ui([&](UiState& ui) {
      if (auto it = ui.pending_desktop.find(std::string(label)); it != ui.pending_desktop.end())
        ui.pending_desktop.erase(it);
    });
  }
}

void post_window_state(App& app, const std::string& label, const WindowDesktop& desktop, Layer layer,
                       bool focus) {
  WindowStateRequest request{label, desktop, layer, focus};
  try {
    // The request is copied into the task. A task that cannot be posted is dropped and the window
    // keeps its current state.
    app.shell().post_main([&app, request] { apply_window_state(app, request); });
  } catch (const std::exception&) {
  }
}

}  // namespace quova
