// When a note has a window and how that window is made, refitted, closed and
// handed to the layer machinery.

#include "notes/note_windows.h"

#include "windows/layers.h"
#include "notes/note_window_options.h"
#include "windows/window_margins.h"
#include "store/settings_store.h"
#include "store/store.h"

namespace quova {

namespace {

bool has_own_window(const Note& note) { return !note.boardId && !note.hidden && !note.deletedAt; }

// Asks the shell for a new window. When the shell refuses because another
// thread opened the same note meanwhile, that window serves; any other failure
// is thrown.
void create_note_window(App& app, const Note& note, const Settings& settings, std::string_view enter) {
  const std::string label = note_label(note.id);
  const double margin = note_margin(settings);
  Point spot = keep_on_screen(app, {note.x, note.y}, note_window_size(note));
  app.margins().remember(label, margin);
  try {
    app.shell().create_window(note_window_options(note, spot, margin, settings.effects, enter));
  } catch (const std::exception&) {
    if (app.shell().has_window(label)) return;
    app.margins().forget(label);
    throw;
  }
}

}  // namespace

void open_note_window(App& app, const Note& note, std::string_view enter, bool focus) {
  const std::string label = note_label(note.id);
  if (!has_own_window(note)) {
    close_window(app, label);
    return;
  }
  WindowDesktop desktop = note_desktop(note, read_desktop_list(app.platform().registry));
  Settings settings = current_settings(app);
  Layer layer = note.layer.value_or(settings.defaultLayer);
  if (!app.shell().has_window(label)) create_note_window(app, note, settings, enter);
  post_window_state(app, label, desktop, layer, focus);
}

double window_margin(App& app, std::string_view label) {
  if (auto margin = app.margins().find(label)) return *margin;
  return note_margin(current_settings(app));
}

void fit_note_window(App& app, const Note& note) {
  const std::string label = note_label(note.id);
  if (!app.shell().has_window(label)) return;
  const double margin = window_margin(app, label);
  const Size paper = note_window_size(note);
  const double width = paper.w + 2 * margin, height = paper.h + 2 * margin;
  try {
    app.shell().post_main([&app, label, width, height] {
      try {
        app.shell().set_inner_size(label, width, height);
      } catch (const std::exception&) {
        // The window went away meanwhile.
      }
    });
  } catch (const std::exception&) {
  }
}

void close_window(App& app, std::string_view label) {
  Shell& shell = app.shell();
  if (shell.has_window(label)) {
    if (auto handle = shell.native_handle(label)) forget_window(app, *handle);
    try {
      shell.close_window(label);
    } catch (const std::exception&) {
    }
  }
  app.margins().forget(label);
  if (auto core = app.core_ref()) {
    core->with_ui([&](UiState& ui) {
      if (auto it = ui.pending_desktop.find(std::string(label)); it != ui.pending_desktop.end())
        ui.pending_desktop.erase(it);
    });
  }
}

void open_all_windows(App& app) {
  for (const Note& note : query_notes(app.core(), NoteFilter::Live)) {
    if (note.boardId || note.hidden) continue;
    try {
      open_note_window(app, note, "", false);
    } catch (const std::exception&) {
      // One window that cannot be made must not keep the others away.
    }
  }
  // Board windows come with the boards; there are none to open yet.
}

std::vector<std::string> note_and_board_windows(App& app) {
  std::vector<std::string> labels;
  for (auto& label : app.shell().window_labels())
    if (is_note_or_board_label(label)) labels.push_back(std::move(label));
  return labels;
}

void open_window_for_label(App& app, const std::string& label) {
  try {
    if (label.starts_with("note-")) {
      if (auto note = get_note_row(app.core(), label.substr(5))) open_note_window(app, *note, "", false);
    }
  } catch (const std::exception&) {
    // Putting a window back is best effort: the record may be gone.
  }
}

void post_window_state(App& app, const std::string& label, const WindowDesktop& desktop, Layer layer,
                       bool focus) {
  WindowStateRequest request{label, desktop, layer, focus};
  try {
    app.shell().post_main([&app, request] { apply_window_state(app, request); });
  } catch (const std::exception&) {
  }
}

}  // namespace quova
