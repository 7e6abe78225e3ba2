// When a note has a window and how that window is made and refitted.

#include "notes/note_windows.h"

#include "windows/note_pictures.h"
#include "notes/note_window_options.h"
#include "windows/desktop_windows.h"
#include "windows/geometry_save.h"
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
  // Without a compositing manager a see-through margin would show as an opaque
  // frame: such a screen gets windows as with effects off.
  const bool effects = settings.effects && app.shell().is_composited();
  const double margin = effects ? note_margin(settings) : 0.0;
  Point spot = keep_on_screen(app, {note.x, note.y}, note_window_size(note));
  app.margins().remember(label, margin);
  WindowOptions options = note_window_options(note, spot, margin, effects, enter);
  // A window that opens with an entry effect plays it live; any other may
  // start asleep, showing the picture its page left last time.
  options.picture = expected_note_picture(app, note, margin);
  options.start_awake = !enter.empty();
  try {
    app.shell().create_window(options);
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

void open_all_note_windows(App& app) {
  for (const Note& note : query_notes(app.core(), NoteFilter::Live)) {
    if (note.boardId || note.hidden) continue;
    try {
      open_note_window(app, note, "", false);
    } catch (const std::exception&) {
      // One window that cannot be made must not keep the others away.
    }
  }
}

void reopen_note_window(App& app, const std::string& note_id) {
  if (auto note = get_note_row(app.core(), note_id)) open_note_window(app, *note, "", false);
}

void remake_note_windows(App& app) {
  for (const auto& label : app.shell().window_labels()) {
    if (!label.starts_with("note-")) continue;
    // The window comes back where it is now, with the margin the screen allows now.
    save_window_geometry(app, label, false);
    close_window(app, label);
    open_window_for_label(app, label);
  }
}

}  // namespace quova
