/*
 * Tests how settings are read from and written to the single "settings" row, how an App reports
 * them, and how a change is broadcast. The stub registry, screen and window system give the App a
 * platform that reports nothing and acts on nothing, so only the store and shell behaviour is
 * observed. Loading falls back to defaults when the row is missing or unreadable and never
 * rewrites it. Storing writes one compact document that replaces the old one.
 */
#include "store/settings_store.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/error.h"
#include "model/settings.h"
#include "shell/fake_shell.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support/nested_json.h"

namespace quova::testing {
namespace {

// Every registry read finds nothing. session_id always reports session 1.
struct NoRegistry : UserRegistry {
  std::optional<std::vector<std::uint8_t>> read_binary(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::u16string> read_string(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::uint32_t> session_id() override { return 1; }
};
// No monitors, cursor or foreground window are ever reported, and change callbacks are dropped
// without being called.
struct NoScreen : ScreenInfo {
  std::optional<std::vector<Monitor>> monitors() override { return std::nullopt; }
  std::optional<std::pair<double, double>> cursor() override { return std::nullopt; }
  bool primary_button_down() override { return false; }
  std::optional<Foreground> foreground() override { return std::nullopt; }
  void on_change(std::function<void()>) override {}  // nothing ever changes
};
// Every window call does nothing. Each window counts as visible on no screen but already on the
// current desktop.
struct NoWindows : WindowSystem {
  void show_no_activate(std::uint64_t) override {}
  void hide(std::uint64_t) override {}
  bool is_visible(std::uint64_t) override { return false; }
  void set_keep_above(std::uint64_t, bool) override {}
  void set_keep_below(std::uint64_t, bool) override {}
  void raise(std::uint64_t) override {}
  void lower(std::uint64_t) override {}
  void set_tool_window(std::uint64_t) override {}
  bool is_on_current_desktop(std::uint64_t) override { return true; }
  void move_to_current_desktop(std::uint64_t) override {}
};

// Every announce throws, so the test can check that emit_settings_changed passes delivery failures
// on.
struct UndeliverableShell : FakeShell {
  void announce(std::string_view, const std::string&, std::optional<std::string>) override {
    throw Error("the window is gone");
  }
};

class SettingsStore : public StoreTest {
 protected:
  std::optional<std::string> stored() { return get_setting(core(), "settings"); }

  NoRegistry registry_;
  NoScreen screen_;
  NoWindows windows_;
  FakeShell shell_;
  // The stubs and shell_ are declared above app_, so they are constructed before it and destroyed
  // after it.
  App app_{shell_, Platform{registry_, screen_, windows_}};
};

// The changed fields include an empty shortcut, a keep count of 0 and a non-ASCII folder path, all
// of which must survive a store and load unchanged.
Settings customised() {
  Settings s = default_settings();
  s.defaultColor = "pink";
  s.defaultInk = "red";
  s.defaultLayer = Layer::Top;
  s.shortcutNew = "";
  s.tilt = false;
  s.autoBackupFolder = "/home/zoë/Backups";
  s.autoBackupKeep = 0;
  return s;
}

TEST_F(SettingsStore, WithoutARowTheDefaultsAreGivenAndNothingIsWritten) {
  EXPECT_EQ(load_settings(core()), default_settings());
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(SettingsStore, AnUnreadableDocumentGivesTheDefaultsAndStaysAsItIs) {
  // load_settings treats each of these texts as unreadable and falls back to the defaults. The
  // loop also checks that the row keeps the exact text, so a failed load never overwrites it.
  const char* texts[] = {
      "null",
      "",
      "not json",
      R"({"tilt":false} trailing)",
      R"({"tilt":"no"})",
      R"({"tilt":false,"tilt":false})",
      R"({"autoBackupKeep":-1})",
      R"({"defaultLayer":"Top"})",
      R"(["pink",null])",
      R"(["a","b","","M","square","plain","top",false,"","","",true,true,true,true,true,"",10,"extra"])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    set_setting(core(), "settings", text);
    EXPECT_EQ(load_settings(core()), default_settings());
    EXPECT_EQ(stored(), text);
  }
}

TEST_F(SettingsStore, ADocumentNestedTooDeeplyGivesTheDefaults) {
  // An unknown key's value is still read whole; one this deep must not end the
  // program at every start.
  const std::string text = R"({"tilt":false,"deep":)" + support::nested_json(support::kCrushingDepth) + "}";
  // Reading the unknown "deep" key must fail, not crash, and the stored text must still be left as
  // it is.
  set_setting(core(), "settings", text);
  EXPECT_EQ(load_settings(core()), default_settings());
  EXPECT_EQ(stored(), text);
}

TEST_F(SettingsStore, ARecordStoredReadsBackEqual) {
  store_settings(core(), customised());
  EXPECT_EQ(load_settings(core()), customised());
  store_settings(core(), default_settings());
  EXPECT_EQ(load_settings(core()), default_settings());
  // After two stores the table still holds one row, so storing overwrites that row instead of
  // adding another.
  EXPECT_EQ(int_of("SELECT count(*) FROM settings"), 1);
}

TEST_F(SettingsStore, TheStoredDocumentIsCompactAndWhole) {
  store_settings(core(), default_settings());
  const std::string text = stored().value();
  // rfind with position 0 can only match at the start, so this checks that the document begins
  // with defaultColor. Together with the ending and the absence of spaces and newlines, it pins
  // down the compact layout from the first key to the last.
  EXPECT_EQ(text.rfind(R"({"defaultColor":"canary",)", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with(R"(,"autoBackupKeep":10})")) << text;
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << text;
}

// somethingElse is unknown to Settings, so loading drops it and storing writes only the known
// fields.
TEST_F(SettingsStore, StoringReplacesTheDocumentInsteadOfMergingIt) {
  set_setting(core(), "settings", R"({"tilt":false,"somethingElse":[1,2]})");
  Settings loaded = load_settings(core());
  EXPECT_FALSE(loaded.tilt);
  store_settings(core(), loaded);
  EXPECT_EQ(stored()->find("somethingElse"), std::string::npos);
  EXPECT_EQ(load_settings(core()), loaded);
}

// current_settings gives the defaults before the App has a Core, and again once the table is gone,
// where load_settings and store_settings throw.
TEST_F(SettingsStore, ADatabaseErrorIsThrownByLoadButNotByCurrent) {
  EXPECT_EQ(current_settings(app_), default_settings()) << "before set-up";
  app_.set_core(core_ref());
  store_settings(core(), customised());
  EXPECT_EQ(current_settings(app_), customised());

  exec("DROP TABLE settings");
  EXPECT_THROW(load_settings(core()), Error);
  EXPECT_EQ(current_settings(app_), default_settings());
  EXPECT_THROW(store_settings(core(), customised()), Error);
}

TEST_F(SettingsStore, TheChangeIsAnnouncedToEveryWindow) {
  emit_settings_changed(app_, customised());
  auto sent = shell_.take_announcements();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].event, "settings-changed");
  // A missing target means the event goes to every window. The payload is the settings document,
  // which parses back to the values that were sent.
  EXPECT_EQ(sent[0].target, std::nullopt);
  EXPECT_EQ(settings_from_text(sent[0].payload), customised());
}

TEST_F(SettingsStore, AnAnnouncementThatCannotBeDeliveredIsReported) {
  UndeliverableShell shell;
  App app{shell, Platform{registry_, screen_, windows_}};
  try {
    emit_settings_changed(app, default_settings());
    FAIL() << "the failure was swallowed";
  } catch (const Error& e) {
    EXPECT_EQ(error_text(e), "the window is gone");
  }
}

}  // namespace
}  // namespace quova::testing
