/*
 * Handles running without a tray host: the dashboard then gets its own menu with a Quit item, and
 * a one-time notice page is shown after a delay. Whether the notice was given is remembered
 * through a setting, written either when the delayed notice shows or when the welcome flow lands
 * on the notice page. follow_tray_host applies the menu at once and again on every tray host
 * change.
 */
#include "tray/no_tray_host.h"

#include "dashboard/dashboard_window.h"
#include "store/store.h"
#include "tray/tray_menu.h"

namespace quova {

namespace {

// Only whether the setting exists counts, not its value.
bool told(App& app) { return get_setting(app.core(), kNoTrayToldKey).has_value(); }

// Both conditions are checked again after the delay, since a tray host may have appeared
// meanwhile; the setting is written only after the page is shown.
void tell_if_still_needed(App& app) {
  if (app.shell().tray_host_present() || told(app)) return;
  show_dashboard(app, std::string(kNoTrayPage));
  set_setting(app.core(), kNoTrayToldKey, "1");
}

}  // namespace

TrayMenu dashboard_menu(bool tray_host_present) {
  // With a tray host present the dashboard gets an empty menu.
  if (tray_host_present) return {};
  TrayMenuItem quit;
  quit.id = "quit";
  quit.label = "Quit Quova Notes";
  quit.accelerator = "Control+Q";
  TrayMenuItem app_menu;
  app_menu.kind = TrayMenuItem::Kind::Submenu;
  app_menu.id = "app";
  app_menu.label = "Quova Notes";
  app_menu.children = {quit};
  return {app_menu};
}

void follow_tray_host(App& app) {
  auto fit = [&app] {
    app.shell().set_window_menu(kDashboardLabel, dashboard_menu(app.shell().tray_host_present()),
                                [&app](const std::string& item_id) { on_tray_menu_event(app, item_id); });
  };
  app.shell().set_tray_host_handler(fit);
  fit();
}

std::string welcome_page(App& app) { return app.shell().tray_host_present() ? "welcome" : kNoTrayPage; }

// Landing on the notice page through the welcome flow marks it as told, so the delayed notice does
// not show it again.
void welcomed_on(App& app, const std::string& page) {
  if (page == kNoTrayPage) set_setting(app.core(), kNoTrayToldKey, "1");
}

void tell_once_without_tray_host(App& app) {
  if (app.shell().tray_host_present() || told(app)) return;
  // Exceptions are swallowed and the setting stays unwritten.
  app.shell().run_after(std::chrono::duration_cast<std::chrono::milliseconds>(kTrayHostPatience), [&app] {
    try {
      tell_if_still_needed(app);
    } catch (const std::exception&) {
      // Told at a later start instead.
    }
  });
}

}  // namespace quova
