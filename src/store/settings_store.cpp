#include "store/settings_store.h"

#include <string>

#include "store/store.h"

namespace quova {

Settings load_settings(Core& core) {
  std::optional<std::string> text = get_setting(core, kSettingsKey);
  if (!text) return default_settings();
  try {
    return settings_from_text(*text);
  } catch (const std::exception&) {
    // An unreadable document must not stop the program: the defaults stand in
    // until the next store replaces it.
    return default_settings();
  }
}

Settings current_settings(App& app) {
  try {
    return load_settings(app.core());
  } catch (const std::exception&) {
    return default_settings();
  }
}

void store_settings(Core& core, const Settings& settings) {
  set_setting(core, kSettingsKey, to_compact(settings_to_json(settings)));
}

void emit_settings_changed(App& app, const Settings& settings) {
  app.shell().announce("settings-changed", to_compact(settings_to_json(settings)), std::nullopt);
}

}  // namespace quova
