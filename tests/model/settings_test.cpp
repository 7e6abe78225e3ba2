/*
 * Tests how Settings is written to JSON and read back. Defaults are written as compact text in a
 * fixed key order. A custom record must survive compact text, pretty text and a value tree.
 * Reading accepts an object with keys in any order, or an array filled by position; missing keys
 * take their defaults and unknown keys are dropped. Any wrong type, range, length or repeated
 * known key refuses the whole record with a set message.
 */
#include "model/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "samples.h"

namespace quova {
namespace {

using testing::error_of;

// The key order here is the table order. The array form and settings_field_id both depend on it:
// the test at 144 checks that key i has id i.
const char* const kDefaultsText =
    R"({"defaultColor":"canary","defaultPen":"handwriting","defaultInk":"","defaultTextSize":"M",)"
    R"("defaultShape":"square","defaultPaper":"plain","defaultLayer":"wallpaper","launchAtLogin":false,)"
    R"("shortcutNew":"Control+Alt+N","shortcutPeek":"Control+Alt+S","shortcutDashboard":"Control+Alt+D",)"
    R"("effects":true,"tilt":true,"sounds":true,"aging":true,"inkSoak":true,"autoBackupFolder":"",)"
    R"("autoBackupKeep":10})";

// Every field differs from its default, including an empty shortcut, autoBackupKeep 0, and a
// folder with a space and quotes. A read that quietly falls back to a default for any field
// therefore fails the comparison.
Settings custom_settings() {
  Settings s;
  s.defaultColor = "pink";
  s.defaultPen = "marker";
  s.defaultInk = "red";
  s.defaultTextSize = "XL";
  s.defaultShape = "tall";
  s.defaultPaper = "grid";
  s.defaultLayer = Layer::Top;
  s.launchAtLogin = true;
  s.shortcutNew = "";
  s.shortcutPeek = "Super+P";
  s.shortcutDashboard = "Control+Shift+D";
  s.effects = false;
  s.tilt = false;
  s.sounds = false;
  s.aging = false;
  s.inkSoak = false;
  s.autoBackupFolder = "/home/ann/Backups \"daily\"";
  s.autoBackupKeep = 0;
  return s;
}

TEST(SettingsJson, DefaultsAreWrittenInTableOrder) {
  EXPECT_EQ(to_compact(settings_to_json(default_settings())), kDefaultsText);
  EXPECT_EQ(default_settings().defaultInk, "");
  EXPECT_EQ(default_settings().autoBackupFolder, "");
}

TEST(SettingsJson, EveryValueReadsBack) {
  Settings s = custom_settings();
  EXPECT_EQ(settings_from_text(to_compact(settings_to_json(s))), s);
  EXPECT_EQ(settings_from_text(to_pretty(settings_to_json(s))), s);
  EXPECT_EQ(settings_from_value(settings_to_json(s)), s);
  // 4294967295 is the top of the u32 range and must read back whole. One more, 4294967296, is
  // refused in the fault cases below.
  s.autoBackupKeep = 4294967295u;
  EXPECT_EQ(settings_from_text(to_compact(settings_to_json(s))).autoBackupKeep, 4294967295u);
}

TEST(SettingsFieldId, MatchesTheEighteenKeysExactly) {
  std::vector<std::string> keys;
  Json defaults = settings_to_json(default_settings());
  // The keys are collected in the order the Json yields them, so key i is checked against id i.
  for (const auto& [key, value] : defaults.items()) keys.push_back(key);
  ASSERT_EQ(keys.size(), 18u);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(settings_field_id(keys[i]), i) << keys[i];
  // These are near misses: case changes, a trailing space, the empty name, and "welcomed", a key
  // the settings table holds that is not a Settings field.
  for (const char* other : {"", "DefaultColor", "defaultcolor", "defaultColor ", "welcomed", "settings"}) {
    EXPECT_EQ(settings_field_id(other), std::nullopt) << other;
  }
}

struct ReadCase {
  const char* text;
  // Each case starts from default_settings() and applies change to get the record the text must
  // read as.
  std::function<void(Settings&)> change;  // applied to the defaults to give the expected record
};

// Unknown keys, even repeated ones like "colour", are skipped. A layer may be written as the
// object {"top":null}. An array fills fields from the first one on. For example, the eight values
// from "pink" to true set color, pen, ink, text size, shape, paper, layer and launchAtLogin in
// table order, and the ten remaining fields keep their defaults.
TEST(SettingsFromText, MissingKeysTakeTheirDefaults) {
  const ReadCase cases[] = {
      {"{}", [](Settings&) {}},
      {R"({"tilt":false})", [](Settings& s) { s.tilt = false; }},
      {R"({"tilt":false,"colour":"pink","tilt2":[1,{}],"colour":1})", [](Settings& s) { s.tilt = false; }},
      {R"({"defaultLayer":{"top":null}})", [](Settings& s) { s.defaultLayer = Layer::Top; }},
      {R"({"defaultLayer":"normal","autoBackupKeep":0,"shortcutNew":""})",
       [](Settings& s) {
         s.defaultLayer = Layer::Normal;
         s.autoBackupKeep = 0;
         s.shortcutNew = "";
       }},
      {R"([])", [](Settings&) {}},
      {R"(["pink"])", [](Settings& s) { s.defaultColor = "pink"; }},
      {R"(["pink","marker","","M","square","plain","top",true])",
       [](Settings& s) {
         s.defaultColor = "pink";
         s.defaultPen = "marker";
         s.defaultLayer = Layer::Top;
         s.launchAtLogin = true;
       }},
      {" \n {\"sounds\": false}\n ", [](Settings& s) { s.sounds = false; }},
  };
  for (const auto& c : cases) {
    Settings expected = default_settings();
    c.change(expected);
    // A throw is caught so the failing text is reported and the remaining cases still run.
    try {
      EXPECT_EQ(settings_from_text(c.text), expected) << c.text;
    } catch (const Error& e) {
      ADD_FAILURE() << c.text << ": " << e.what();
    }
  }
}

TEST(SettingsFromText, AnUnknownKeyIsNotWrittenBack) {
  Settings s = settings_from_text(R"({"extraKey":"kept?","tilt":false})");
  std::string written = to_compact(settings_to_json(s));
  EXPECT_EQ(written.find("extraKey"), std::string::npos);
  EXPECT_THAT(written, ::testing::HasSubstr(R"("tilt":false)"));
}

TEST(SettingsFromText, RefusesTheWholeRecordOnAnyFault) {
  // Builds an array of all eighteen default values plus one extra true, giving length 19.
  std::string nineteen = to_compact([] {
    Json a = Json::array();
    Json defaults = settings_to_json(default_settings());
    for (const auto& [key, value] : defaults.items()) a.push_back(value);
    a.push_back(true);
    return a;
  }());
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"tilt":false,"tilt":false})", "duplicate field `tilt`"},
      {R"({"tilt":"no"})", R"(invalid type: string "no", expected a boolean)"},
      {R"({"defaultLayer":"Top"})", "unknown variant `Top`, expected one of `wallpaper`, `normal`, `top`"},
      {R"({"defaultColor":null})", "invalid type: null, expected a string"},
      {R"({"autoBackupKeep":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"autoBackupKeep":10.5})", "invalid type: floating point `10.5`, expected u32"},
      {R"({"autoBackupKeep":10.0})", "invalid type: floating point `10.0`, expected u32"},
      {R"({"autoBackupKeep":1e1})", "invalid type: floating point `10.0`, expected u32"},
      {R"({"autoBackupKeep":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"launchAtLogin":0})", "invalid type: integer `0`, expected a boolean"},
      {R"([null])", "invalid type: null, expected a string"},
      {nineteen, "invalid length 19, expected struct Settings with 18 elements"},
      {"null", "invalid type: null, expected struct Settings"},
      {R"("settings")", R"(invalid type: string "settings", expected struct Settings)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of([&] { settings_from_text(c.text); }), c.message) << c.text;
  // Text that is not one whole JSON value must throw Error, including valid JSON followed by more
  // text. The message is not checked.
  for (const char* malformed :
       {"", "   ", "{", R"({"tilt":false} x)", R"({"tilt":false}{})", R"({"tilt":fals})"}) {
    EXPECT_THROW(settings_from_text(malformed), Error) << malformed;
  }
}

TEST(SettingsFromValue, ReadsTheCommandArgumentByTheSameRules) {
  // The same rules apply to a parsed value: unknown keys are dropped, positions are read, and null
  // is refused.
  EXPECT_EQ(settings_from_value(Json::parse(R"({"tilt":false,"unknown":1})")).tilt, false);
  EXPECT_EQ(settings_from_value(Json::parse(R"(["pink"])")).defaultColor, "pink");
  EXPECT_EQ(error_of([] { settings_from_value(Json(nullptr)); }),
            "invalid type: null, expected struct Settings");
  EXPECT_EQ(error_of([] { settings_from_value(Json::parse(R"({"effects":null})")); }),
            "invalid type: null, expected a boolean");
}

}  // namespace
}  // namespace quova
