#pragma once
// What the pages and the dashboard need of the virtual desktops.

#include <string>

#include "core/app.h"
#include "model/record_json.h"

namespace quova {

// The body of `list_desktops`: one {key, label, active} per desktop, in list
// order. Never fails.
Json list_desktops_json(App& app);

// Main thread: moves the window with this label to the current desktop when it
// is on another one. Does nothing without a window, a native handle or a known
// current desktop.
void ensure_on_current_desktop(App& app, const std::string& label);

// Posts ensure_on_current_desktop to the main thread (from any thread).
void desktop_follow_task(App& app, const std::string& label);

}  // namespace quova
