#include "dashboard/dashboard_window.h"

#include "dashboard/first_lists.h"
#include "desktops/desktop_commands.h"
#include "model/record_json.h"

namespace quova {

std::string dashboard_address(const std::optional<std::string>& page) {
  return page ? "dashboard.html#" + *page : "dashboard.html";
}

WindowOptions dashboard_window_options(const std::optional<std::string>& page) {
  WindowOptions options;
  options.label = kDashboardLabel;
  options.page = dashboard_address(page);
  options.title = "Quova Notes";
  options.width = 1060;
  options.height = 700;
  options.min_width = 780;
  options.min_height = 520;
  options.centered = true;
  options.decorations = true;
  options.resizable = true;
  options.visible = true;
  options.focused = true;
  options.focus_web_view = true;
  options.skip_taskbar = false;
  return options;
}

namespace {

// Queued behind the window requests already made (a new note's own focus, at
// the first start), so the dashboard, asked for last, ends up in front.
void bring_forward(App& app, bool show) {
  app.shell().post_main([&app, show] {
    if (show) app.shell().show_window(kDashboardLabel);
    app.shell().focus_window(kDashboardLabel);
  });
}

}  // namespace

void show_dashboard(App& app, const std::optional<std::string>& page) {
  Shell& shell = app.shell();
  if (!shell.has_window(kDashboardLabel)) {
    // A new page reads its first view from its address: no "dashboard-page".
    shell.create_window(dashboard_window_options(page));
    app.first_lists().prepare(app, kDashboardLabel, {"list_notes", "list_boards", "list_trash"});
    desktop_follow_task(app, kDashboardLabel);
    bring_forward(app, false);
    return;
  }
  desktop_follow_task(app, kDashboardLabel);
  bring_forward(app, true);
  if (page) shell.announce("dashboard-page", to_compact(Json(*page)), std::string(kDashboardLabel));
}

namespace dashboard_commands {

Json open_dashboard(const Call& call) {
  show_dashboard(call.app, call.args.optional_text("page"));
  return nullptr;
}

}  // namespace dashboard_commands

}  // namespace quova
