#pragma once
// The dashboard: the program's one ordinary window (decorated, resizable, in
// the taskbar). Everything that asks for it comes here, and it tells the page
// which view to show.

#include <optional>
#include <string>

#include "commands/command.h"
#include "core/app.h"
#include "shell/shell.h"

namespace quova {

inline constexpr const char* kDashboardLabel = "dashboard";

// "dashboard.html", or "dashboard.html#" and the page name exactly as given.
std::string dashboard_address(const std::optional<std::string>& page);
WindowOptions dashboard_window_options(const std::optional<std::string>& page);

// Any thread. Opens the dashboard on `page`, or brings the open one to the
// current desktop, shown, restored and focused, and asks its page for `page`
// ("dashboard-page") when one is given. Throws the shell's error.
void show_dashboard(App& app, const std::optional<std::string>& page);

namespace dashboard_commands {
// { page?: text } -> null.
Json open_dashboard(const Call& call);
}  // namespace dashboard_commands

}  // namespace quova
