#pragma once
// What a start of the program asks for on its command line: the actions of the
// launcher's entry. Any other argument asks for nothing in particular.

#include <string>
#include <vector>

#include "core/app.h"

namespace quova {

enum class StartAction { None, NewNote, Dashboard };

// The action that `args` (the program's own name first) ask for: "--new-note"
// or "--dashboard", the first of them when both are given.
StartAction start_action_of(const std::vector<std::string>& args);

// Carries the action out in the running program, as the tray's item of the
// same name does; errors are dropped. A new note is made on the worker pool,
// so the main thread, which hears of later starts, is not held up.
void run_start_action(App& app, StartAction action);

}  // namespace quova
