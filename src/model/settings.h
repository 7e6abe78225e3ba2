#pragma once
// The user's settings: one record stored as one compact JSON document under the
// settings-table key "settings".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/record_json.h"
#include "model/records.h"

namespace quova {

struct Settings {
  std::string defaultColor = "canary";
  std::string defaultPen = "handwriting";
  std::string defaultInk;
  std::string defaultTextSize = "M";
  std::string defaultShape = "square";
  std::string defaultPaper = "plain";
  Layer defaultLayer = Layer::Wallpaper;
  bool launchAtLogin = false;
  std::string shortcutNew = "Control+Alt+N";
  std::string shortcutPeek = "Control+Alt+S";
  std::string shortcutDashboard = "Control+Alt+D";
  bool effects = true;
  bool tilt = true;
  bool sounds = true;
  bool aging = true;
  bool inkSoak = true;
  std::string autoBackupFolder;
  std::uint32_t autoBackupKeep = 10;

  bool operator==(const Settings&) const = default;
};

Settings default_settings();

// Field number 0..17 of a key (exact, case-sensitive), or none.
std::optional<int> settings_field_id(std::string_view key);

Json settings_to_json(const Settings& settings);

// The reading rules: object or array form, kinds checked, duplicates refused,
// missing keys defaulted. Throws Error on any failure (the caller decides
// whether that means "use the defaults").
Settings settings_from_text(std::string_view text);
Settings settings_from_value(const Json& value);

}  // namespace quova
