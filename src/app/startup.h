#pragma once
// The program's start: what run() installs on the shell before the event loop
// starts, and the one-time set-up the shell runs when it does.

#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"

namespace quova {

// Installs the command dispatcher and the window-event handler on the shell.
void install_handlers(App& app);

// The set-up hook: runs once on the main thread when the event loop starts,
// before any window exists. Throws Error when the start must stop (the caller
// then ends the process with exit code 101).
void setup_app(App& app);
// The steps a start leaves until its notes are on screen (the tray, the
// shortcuts, the desktop watcher, backups, the welcome); run by setup_app.
void finish_setup(App& app);

// The running instance was started again: the launcher action its arguments
// name, else the dashboard brought up; errors dropped.
void on_second_instance(App& app, const std::vector<std::string>& args, const std::filesystem::path& cwd);

}  // namespace quova
