#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <unistd.h>

#include "core/error.h"
#include "shell/autostart.h"
#include "shell/desktop_paths.h"
#include "shell/key_chord.h"

namespace quova {
namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

TEST(DesktopPaths, FollowTheBaseDirectoryVariables) {
  auto with_xdg = env_of({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_RUNTIME_DIR", "/run/user/1"},
                          {"XDG_CONFIG_HOME", "/c"}, {"XDG_CACHE_HOME", "/k"}});
  EXPECT_EQ(app_data_dir_from(with_xdg), "/d/com.ravix.wobbin");
  EXPECT_EQ(runtime_dir_from(with_xdg), "/run/user/1");
  EXPECT_EQ(autostart_dir_from(with_xdg), "/c/autostart");
  EXPECT_EQ(app_cache_dir_from(with_xdg), "/k/com.ravix.wobbin");

  auto bare = env_of({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "relative/ignored"}});
  EXPECT_EQ(app_data_dir_from(bare), "/home/u/.local/share/com.ravix.wobbin");
  EXPECT_EQ(runtime_dir_from(bare), "/home/u/.local/share/com.ravix.wobbin");
  EXPECT_EQ(autostart_dir_from(bare), "/home/u/.config/autostart");
  EXPECT_EQ(app_cache_dir_from(bare), "/home/u/.cache/com.ravix.wobbin");
}

TEST(Autostart, WritesReadsAndRemovesOurEntry) {
  char pattern[] = "/tmp/quova-autostart-XXXXXX";
  const std::filesystem::path folder = std::filesystem::path(::mkdtemp(pattern)) / "autostart";
  EXPECT_FALSE(autostart_enabled(folder));
  set_autostart(folder, "/opt/Quova Notes/quova-notes", true);
  EXPECT_TRUE(autostart_enabled(folder));
  std::ifstream in(folder / "com.ravix.wobbin.desktop");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("Exec=\"/opt/Quova Notes/quova-notes\"\n"), std::string::npos) << text;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
  set_autostart(folder, "/x", false);
  EXPECT_FALSE(autostart_enabled(folder));
  set_autostart(folder, "/x", false);  // removing what is gone is no error
  std::filesystem::remove_all(folder.parent_path());
}

TEST(Autostart, QuotesExecByTheDesktopEntryRules) {
  EXPECT_EQ(desktop_exec_quote("/usr/bin/quova-notes"), "\"/usr/bin/quova-notes\"");
  EXPECT_EQ(desktop_exec_quote("/a \"b\"/$c`%"), "\"/a \\\\\"b\\\\\"/\\\\$c\\\\`%%\"");
  EXPECT_EQ(desktop_exec_quote("/a\\b"), "\"/a\\\\\\\\b\"");
}

TEST(KeyChord, ReadsModifiersAndOneKey) {
  struct Case {
    const char* text;
    KeyChord chord;
  };
  const std::vector<Case> cases = {
      {"Control+Alt+N", {true, true, false, false, "n"}},
      {"Control+Alt+S", {true, true, false, false, "s"}},
      {"ctrl+shift+F5", {true, false, true, false, "F5"}},
      {"CmdOrCtrl+Space", {true, false, false, false, "space"}},
      {"Super+Enter", {false, false, false, true, "Return"}},
      {"Alt+7", {false, true, false, false, "7"}},
      {"Control+KeyD", {true, false, false, false, "d"}},
      {"Control++", {true, false, false, false, "plus"}},
      {"Shift+PageDown", {false, false, true, false, "Next"}},
  };
  for (auto& c : cases) EXPECT_EQ(parse_key_chord(c.text), c.chord) << c.text;
}

TEST(KeyChord, RefusesWhatIsNoChord) {
  for (const char* bad : {"", "Control+Alt", "Control+", "+N", "Hyper+N", "Control+Alt+NN", "Control+F25",
                          "Control++Alt+N", "N+M"}) {
    try {
      parse_key_chord(bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("invalid shortcut"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quova
