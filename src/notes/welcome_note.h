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

// Makes a note the way the new-note shortcut would and fills it with the
// welcome document; it keeps following the default layer.
void create_welcome_note(App& app);

}  // namespace quova
