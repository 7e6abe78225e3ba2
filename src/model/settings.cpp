/*
 * Reads and writes the user's Settings as JSON. One table of field readers drives both the object
 * form and the array form; no field is required, so a key left out keeps its default.
 * settings_to_json writes the keys in the table's order, so its output reads back through either
 * form. settings_field_id gives a key's position in that same table.
 */
#include "model/settings.h"

#include <array>

#include "model/json_read.h"
#include "model/struct_reader.h"

namespace quova {

namespace {

// Every key is optional: a missing one keeps its default. A present one must be
// of its own kind; null is not a value of any of them.
constexpr std::array<FieldReader<Settings>, 18> kSettingsFields{{
    {"defaultColor", false, [](Settings& s, const Json& v) { s.defaultColor = read_string(v); }},
    {"defaultPen", false, [](Settings& s, const Json& v) { s.defaultPen = read_string(v); }},
    {"defaultInk", false, [](Settings& s, const Json& v) { s.defaultInk = read_string(v); }},
    {"defaultTextSize", false, [](Settings& s, const Json& v) { s.defaultTextSize = read_string(v); }},
    {"defaultShape", false, [](Settings& s, const Json& v) { s.defaultShape = read_string(v); }},
    {"defaultPaper", false, [](Settings& s, const Json& v) { s.defaultPaper = read_string(v); }},
    {"defaultLayer", false, [](Settings& s, const Json& v) { s.defaultLayer = layer_from_value(v); }},
    {"launchAtLogin", false, [](Settings& s, const Json& v) { s.launchAtLogin = read_bool(v); }},
    {"shortcutNew", false, [](Settings& s, const Json& v) { s.shortcutNew = read_string(v); }},
    {"shortcutPeek", false, [](Settings& s, const Json& v) { s.shortcutPeek = read_string(v); }},
    {"shortcutDashboard", false, [](Settings& s, const Json& v) { s.shortcutDashboard = read_string(v); }},
    {"effects", false, [](Settings& s, const Json& v) { s.effects = read_bool(v); }},
    {"tilt", false, [](Settings& s, const Json& v) { s.tilt = read_bool(v); }},
    {"sounds", false, [](Settings& s, const Json& v) { s.sounds = read_bool(v); }},
    {"aging", false, [](Settings& s, const Json& v) { s.aging = read_bool(v); }},
    {"inkSoak", false, [](Settings& s, const Json& v) { s.inkSoak = read_bool(v); }},
    {"autoBackupFolder", false, [](Settings& s, const Json& v) { s.autoBackupFolder = read_string(v); }},
    {"autoBackupKeep", false, [](Settings& s, const Json& v) { s.autoBackupKeep = read_u32(v); }},
}};

}  // namespace

// The member initialisers of Settings are the defaults, for example defaultColor "canary" and
// autoBackupKeep 10.
Settings default_settings() { return Settings{}; }

std::optional<int> settings_field_id(std::string_view key) {
  // The position in kSettingsFields, 0 to 17, which is also the order settings_to_json writes the
  // keys in.
  if (auto i = field_index(kSettingsFields, key)) return static_cast<int>(*i);
  return std::nullopt;
}

Json settings_to_json(const Settings& s) {
  Json j = Json::object();
  j["defaultColor"] = s.defaultColor;
  j["defaultPen"] = s.defaultPen;
  j["defaultInk"] = s.defaultInk;
  j["defaultTextSize"] = s.defaultTextSize;
  j["defaultShape"] = s.defaultShape;
  j["defaultPaper"] = s.defaultPaper;
  // The default layer goes out as its lower-case name, as layer_from_value reads it back.
  j["defaultLayer"] = layer_to_json(s.defaultLayer);
  j["launchAtLogin"] = s.launchAtLogin;
  j["shortcutNew"] = s.shortcutNew;
  j["shortcutPeek"] = s.shortcutPeek;
  j["shortcutDashboard"] = s.shortcutDashboard;
  j["effects"] = s.effects;
  j["tilt"] = s.tilt;
  j["sounds"] = s.sounds;
  j["aging"] = s.aging;
  j["inkSoak"] = s.inkSoak;
  j["autoBackupFolder"] = s.autoBackupFolder;
  // Written as a plain number; read_u32 reads it back.
  j["autoBackupKeep"] = s.autoBackupKeep;
  return j;
}

Settings settings_from_value(const Json& value) {
  // The array form may stop early (the rest keep their defaults) but not run long.
  return read_struct(value, default_settings(), {"struct Settings", 0}, kSettingsFields);
}

// Malformed text throws just as a bad value does; both end as an Error for the caller to handle.
Settings settings_from_text(std::string_view text) { return settings_from_value(parse_json_text(text)); }

}  // namespace quova
