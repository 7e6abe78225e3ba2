#pragma once
// Making the settings take effect: the three global shortcuts, launch at login,
// and the tray menu's shortcut hints.

#include <string>

#include "core/app.h"
#include "model/settings.h"

namespace quova {

enum class ShortcutAction { NewNote, Peek, Dashboard };

// Starts from no shortcut of ours and registers the three that are set, sets
// launch at login, and rebuilds the tray menu. One shortcut that fails does not
// stop the rest; the failures are thrown together as "couldn't set {what}: {why}; ...".
// A failure to drop the old shortcuts is thrown as it is, before anything changed.
void apply_settings(App& app, const Settings& settings);

// A shortcut was pressed (main thread): its action runs on a thread of its own.
void on_global_shortcut(App& app, ShortcutAction action);
// The action itself; errors are dropped.
void run_shortcut_action(App& app, ShortcutAction action);

}  // namespace quova
