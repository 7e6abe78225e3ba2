#pragma once
// Launch at login through an XDG autostart entry: a .desktop file named after
// the application id in the user's autostart folder.

#include <filesystem>
#include <string>

namespace quova {

// The entry's text for starting `executable`.
std::string autostart_entry(const std::filesystem::path& executable);
// The Exec value for one program path, quoted by the desktop-entry rules.
std::string desktop_exec_quote(const std::string& path);

// Writes (under a temporary name, then renamed) or removes the entry; throws Error.
void set_autostart(const std::filesystem::path& folder, const std::filesystem::path& executable, bool enabled);
// True when our entry is there and not switched off. An entry that starts
// another program file (this one was moved, or installed elsewhere since) is
// rewritten to start `executable`, so the entry follows the program the user
// runs. Throws Error when that rewrite fails.
bool autostart_enabled(const std::filesystem::path& folder, const std::filesystem::path& executable);

// The program file that `exe_link` (a process's /proc/<pid>/exe) stands for.
// A file replaced while it runs, as a package upgrade does, reads back with
// " (deleted)" appended; the path without it names the file now installed
// there. Throws Error when the link cannot be read.
std::filesystem::path running_program(const std::filesystem::path& exe_link = "/proc/self/exe");

}  // namespace quova
