#pragma once
// Where nothing on the desktop shows tray icons, the tray's icon and menu show
// nowhere, and with them the program's only Quit. The dashboard then carries a
// menu bar of its own with the tray's Quit, and the user is told once, on the
// dashboard's welcome page, how to reach the program.

#include <chrono>
#include <string>

#include "core/app.h"
#include "shell/tray_menu.h"

namespace quova {

// The dashboard page that welcomes and tells how to reach the program.
inline constexpr const char* kNoTrayPage = "no-tray";
// Settings-table key: the user has been told, and is not told again.
inline constexpr const char* kNoTrayToldKey = "no-tray-told";
// A panel started with the session may come up a little after the program:
// a later start tells only when still no tray host runs after this long.
inline constexpr std::chrono::seconds kTrayHostPatience{5};

// The dashboard's own menu: "Quova Notes" with "Quit Quova Notes" (Ctrl+Q)
// while no tray host runs; none while one does.
TrayMenu dashboard_menu(bool tray_host_present);

// Set-up, after the tray icon: the dashboard carries its menu whenever no tray
// host runs, from now on. Its Quit is the tray menu's.
void follow_tray_host(App& app);

// The page the first start's welcome opens on: the welcome page, or where no
// tray host runs the welcome page with how to reach the program.
std::string welcome_page(App& app);
// The welcome opened on `page`: when that told the user, remember it.
void welcomed_on(App& app, const std::string& page);

// A later start where no tray host runs and the user was never told: once no
// tray host has come within kTrayHostPatience, opens the dashboard on the
// welcome page that tells, once. Errors are dropped: the next start tries again.
void tell_once_without_tray_host(App& app);

}  // namespace quova
