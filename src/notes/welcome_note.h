#pragma once
// The note a first start greets the user with.

#include <string>

#include "core/app.h"

namespace quova {

// The default shortcuts, named whatever the settings say.
inline constexpr std::string_view kWelcomeShortcutLine = "Ctrl+Alt+N new note \u00B7 Ctrl+Alt+D Dashboard";

// The editor document of the welcome note (with the shortcut line in place).
std::string welcome_content();
// Its text, one line per paragraph and checklist item.
std::string welcome_plain();

// The settings key that says the first start is over.
inline constexpr std::string_view kWelcomedKey = "welcomed";

// On the first start (no "welcomed" key): sets the key and, when there is no
// live note, makes the welcome note, as the new-note shortcut would make a note
// but holding the welcome document from its first save; it keeps following the
// default layer. It takes the keyboard focus when `focus`.
void welcome_once(App& app, bool focus = true);

}  // namespace quova
