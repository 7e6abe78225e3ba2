/*
 * Builds, writes, reads and removes the program's XDG autostart entry. desktop_exec_quote produces
 * the Exec line. autostart_enabled compares the stored line with a freshly quoted one, so both
 * must quote the same way for an entry to count as starting this program. Writing replaces the
 * entry by a rename, and running_program gives the path to put in it.
 */
#include "shell/autostart.h"

#include <fstream>
#include <sstream>
#include <string_view>

#include "core/error.h"
#include "shell/desktop_paths.h"

namespace quova {

namespace {
std::filesystem::path entry_path(const std::filesystem::path& folder) {
  return folder / (std::string(kAppId) + ".desktop");
}
}  // namespace

std::string desktop_exec_quote(const std::string& path) {
  // Inside quotes, " ` $ and \ take a backslash; then the value as a whole
  // doubles every backslash, and a literal % is written %%.
  std::string quoted = "\"";
  for (char c : path) {
    // For example, the path /a"b becomes "/a\\"b". A backslash ends up as four: one pair from this
    // line and one pair from the doubling below.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    // A % is doubled, so 50% becomes 50%%.
    if (c == '%') quoted += '%';
    quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return quoted + "\"";
}

std::string autostart_entry(const std::filesystem::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quova Notes\n"
         "Comment=Paper notes on the desktop\n"
         "Exec=" + desktop_exec_quote(executable.string()) + "\n"
         "Icon=" + std::string(kAppId) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

void set_autostart(const std::filesystem::path& folder, const std::filesystem::path& executable, bool enabled) {
  const auto path = entry_path(folder);
  std::error_code ec;
  if (!enabled) {
    // Removing an entry that is not there is no error, so switching off twice succeeds.
    std::filesystem::remove(path, ec);
    if (ec) throw Error("removing " + path.string() + ": " + ec.message());
    return;
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) throw Error("creating " + folder.string() + ": " + ec.message());
  const auto temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << autostart_entry(executable);
    out.close();
    // Checked after close so that a failure while flushing the text also counts.
    if (!out) throw Error("writing " + temporary);
  }
  // Renaming over the old entry means a reader sees either the old text or the new one, never half
  // of one.
  std::filesystem::rename(temporary, path, ec);
  if (ec) throw Error("writing " + path.string() + ": " + ec.message());
}

bool autostart_enabled(const std::filesystem::path& folder, const std::filesystem::path& executable) {
  std::ifstream in(entry_path(folder));
  if (!in) return false;
  const std::string wanted_exec = "Exec=" + desktop_exec_quote(executable.string());
  bool starts_executable = false;
  std::string line;
  while (std::getline(in, line)) {
    // Either line switches the entry off wherever it appears, and then no rewrite is made.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    if (line == wanted_exec) starts_executable = true;
  }
  // The read is finished before the entry is replaced below.
  in.close();
  // Only a missing or differing Exec line causes the rewrite; a matching entry is left as it is.
  if (!starts_executable) set_autostart(folder, executable, true);
  return true;
}

std::filesystem::path running_program(const std::filesystem::path& exe_link) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink(exe_link, ec);
  if (ec) throw Error("finding the program file: " + ec.message());
  constexpr std::string_view kReplaced = " (deleted)";
  const std::string text = path.string();
  // The suffix is cut only when no file exists under the full name, so a program whose file really
  // ends that way keeps its name. A failing check counts as no file.
  if (text.ends_with(kReplaced) && !std::filesystem::exists(path, ec)) {
    path = text.substr(0, text.size() - kReplaced.size());
  }
  return path;
}

}  // namespace quova
