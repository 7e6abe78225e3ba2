#pragma once
// The settings record in the settings table: loading, storing and announcing it.
// Nothing is cached: every load reads and parses the row afresh.

#include "core/app.h"
#include "core/core.h"
#include "model/settings.h"

namespace quova {

// The settings-table key that holds the document.
inline constexpr const char* kSettingsKey = "settings";

// The row "settings" read by the settings reading rules. No row, or a text that
// does not read, gives the defaults (the row is left as it is); only database
// errors are thrown.
Settings load_settings(Core& core);

// load_settings on the program's Core; any error gives the defaults.
Settings current_settings(App& app);

// Replaces the stored document with the whole record in compact JSON.
void store_settings(Core& core, const Settings& settings);

// Announces "settings-changed" with the record to every window. Unlike the other
// announcements, a failure to deliver is thrown to the caller.
void emit_settings_changed(App& app, const Settings& settings);

}  // namespace quova
