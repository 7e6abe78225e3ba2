/*
 * Turns the desktop list into the JSON the pages read and keeps windows on the user's current
 * desktop. desktop_follow_task posts ensure_on_current_desktop to the main thread, which checks
 * the native window and moves it.
 */
#include "desktops/desktop_commands.h"

#include "desktops/desktop_registry.h"
#include "desktops/desktops.h"

namespace quova {

Json list_desktops_json(App& app) {
  auto list = read_desktop_list(app.platform().registry);
  // Computed once, before the loop: every label gets its display name appended, or none does.
  bool several = spans_several_displays(list);
  Json items = Json::array();
  for (const auto& entry : list) {
    Json item = Json::object();
    item["key"] = desktop_key_to_json(entry.key);
    item["label"] = desktop_label(entry, several);
    item["active"] = entry.active;
    items.push_back(std::move(item));
  }
  return items;
}

void ensure_on_current_desktop(App& app, const std::string& label) {
  auto handle = app.shell().native_handle(label);
  // Both are checked before the window system is asked anything.
  if (!handle || !current_desktop_guid(app.platform().registry)) return;
  WindowSystem& windows = app.platform().windows;
  if (!windows.is_on_current_desktop(*handle)) windows.move_to_current_desktop(*handle);
}

void desktop_follow_task(App& app, const std::string& label) {
  try {
    // label is copied into the task because the task runs after this call returns. An exception
    // from posting is swallowed so the caller carries on.
    app.shell().post_main([&app, label] { ensure_on_current_desktop(app, label); });
  } catch (...) {
    // Nothing to report to: the window simply stays where it is.
  }
}

}  // namespace quova
