#pragma once
// What the program does with the shell's window events: a move of a note or
// board window that nobody is dragging saves its place once the window has
// rested; our windows losing the focus during a peek or a float start the check
// that ends them; a destroyed window leaves the layer registry.

#include <string>

#include "core/app.h"
#include "shell/shell.h"

namespace quova {

// Main thread, for every event of every window. Never throws.
void handle_window_event(App& app, const std::string& label, const WindowEvent& event);

// Installs handle_window_event as the shell's window-event handler.
void install_window_event_handler(App& app);

}  // namespace quova
