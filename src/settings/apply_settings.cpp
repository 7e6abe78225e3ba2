#include "settings/apply_settings.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/error.h"
#include "dashboard/dashboard_window.h"
#include "notes/create_note.h"
#include "shell/key_chord.h"
#include "tray/tray_menu.h"
#include "windows/peek.h"

namespace quova {

namespace {

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The chords registered so far by one apply, and what went wrong.
struct Registration {
  std::vector<KeyChord> taken;
  std::vector<std::string> failures;
};

void register_shortcut(App& app, const std::string& chord, ShortcutAction action, Registration& done) {
  if (blank(chord)) return;
  try {
    const KeyChord keys = parse_key_chord(chord);
    // One chord can start one action only: the shortcut set first keeps it.
    if (std::find(done.taken.begin(), done.taken.end(), keys) != done.taken.end())
      throw Error("already used by another shortcut");
    app.shell().register_shortcut(chord, [&app, action] { on_global_shortcut(app, action); });
    done.taken.push_back(keys);
  } catch (const std::exception& e) {
    done.failures.push_back(chord + ": " + error_text(e));
  }
}

void set_launch_at_login(App& app, bool wanted, std::vector<std::string>& failures) {
  Shell& shell = app.shell();
  std::optional<bool> now;
  try {
    now = shell.launch_at_login();
  } catch (const std::exception&) {
    // An entry that cannot be read is only written when the user wants it on.
    if (!wanted) return;
  }
  if (now == wanted) return;
  try {
    shell.set_launch_at_login(wanted);
  } catch (const std::exception& e) {
    failures.push_back("launch at login: " + error_text(e));
  }
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

}  // namespace

void apply_settings(App& app, const Settings& settings) {
  app.shell().clear_shortcuts();
  Registration done;
  register_shortcut(app, settings.shortcutNew, ShortcutAction::NewNote, done);
  register_shortcut(app, settings.shortcutPeek, ShortcutAction::Peek, done);
  register_shortcut(app, settings.shortcutDashboard, ShortcutAction::Dashboard, done);
  set_launch_at_login(app, settings.launchAtLogin, done.failures);
  refresh_tray_menu(app);
  if (!done.failures.empty()) throw Error("couldn't set " + joined(done.failures));
}

void on_global_shortcut(App& app, ShortcutAction action) {
  // The hot-key service waits for nobody: a slow action runs beside it.
  std::thread([&app, action] { run_shortcut_action(app, action); }).detach();
}

void run_shortcut_action(App& app, ShortcutAction action) {
  try {
    switch (action) {
      case ShortcutAction::NewNote:
        create_note(app, std::nullopt, std::nullopt, false);
        break;
      case ShortcutAction::Peek:
        toggle_peek(app);
        break;
      case ShortcutAction::Dashboard:
        show_dashboard(app, std::nullopt);
        break;
    }
  } catch (...) {
    // A shortcut's action has nobody to report to.
  }
}

}  // namespace quova
