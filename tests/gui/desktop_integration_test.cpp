#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/error.h"
#include "shell/autostart.h"
#include "shell/desktop_paths.h"
#include "shell/key_chord.h"
#include "support/temp_dir.h"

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

std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(Autostart, WritesReadsAndRemovesOurEntry) {
  support::TempDir tmp;
  const auto folder = tmp.path() / "autostart";
  const std::filesystem::path program = "/opt/Quova Notes/quova-notes";
  EXPECT_FALSE(autostart_enabled(folder, program));
  set_autostart(folder, program, true);
  EXPECT_TRUE(autostart_enabled(folder, program));
  const std::string text = text_of(folder / "com.ravix.wobbin.desktop");
  EXPECT_NE(text.find("Exec=\"/opt/Quova Notes/quova-notes\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Icon=com.ravix.wobbin\n"), std::string::npos) << text;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
  set_autostart(folder, program, false);
  EXPECT_FALSE(autostart_enabled(folder, program));
  set_autostart(folder, program, false);  // removing what is gone is no error
}

// The program was moved or installed elsewhere since the entry was written:
// asking about the entry points it at the program that runs now, so that the
// next login starts a program that is there.
TEST(Autostart, AnEntryForAnotherProgramFileFollowsTheOneRunning) {
  support::TempDir tmp;
  const auto folder = tmp.path() / "autostart";
  const auto entry = folder / "com.ravix.wobbin.desktop";
  set_autostart(folder, "/home/u/src/quova/build/quova-notes", true);
  EXPECT_TRUE(autostart_enabled(folder, "/usr/bin/quova-notes"));
  EXPECT_EQ(text_of(entry), autostart_entry("/usr/bin/quova-notes"));

  // An entry the user switched off is left as it is, and reads as off.
  const std::string switched_off = autostart_entry("/old/quova-notes") + "Hidden=true\n";
  std::ofstream(entry, std::ios::trunc) << switched_off;
  EXPECT_FALSE(autostart_enabled(folder, "/usr/bin/quova-notes"));
  EXPECT_EQ(text_of(entry), switched_off);
}

// A package upgrade replaces the program file while it runs: the kernel then
// names the running file "<path> (deleted)", and an entry written from that
// name would start nothing at the next login.
TEST(Autostart, TheRunningProgramIsTheFileInstalledAtItsPath) {
  support::TempDir tmp;
  const auto program = tmp.path() / "bin" / "quova-notes";
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::copy_file("/bin/sleep", program);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const char* argv[] = {program.c_str(), "infinity", nullptr};
    ::execv(program.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  const auto exe_link = std::filesystem::path("/proc") / std::to_string(pid) / "exe";
  // The child has become the copied program once its link names it.
  for (int i = 0; i < 500 && std::filesystem::read_symlink(exe_link) != program; ++i) ::usleep(10'000);
  EXPECT_EQ(running_program(exe_link), program);

  // Replaced as dpkg does it: the new file under a temporary name, renamed over.
  std::filesystem::copy_file("/bin/sleep", program.string() + ".new");
  std::filesystem::rename(program.string() + ".new", program);
  EXPECT_EQ(std::filesystem::read_symlink(exe_link).string(), program.string() + " (deleted)");
  EXPECT_EQ(running_program(exe_link), program);

  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_THROW(running_program(exe_link), Error) << "a process that has ended has no program file";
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
