#pragma once
// The tray icon's menu: what it holds (the main actions, and a Boards submenu
// with four actions per board), its rebuild after every change, and what each
// item does.

#include <string>
#include <vector>

#include "boards/board_list.h"
#include "core/app.h"
#include "model/settings.h"
#include "shell/tray_menu.h"

namespace quova {

inline constexpr const char* kTrayId = "quova";

// The whole menu for these settings and boards (in list order).
TrayMenu tray_menu_for(const Settings& settings, const std::vector<BoardListItem>& boards);

// The menu from the current settings and boards; boards that cannot be listed
// leave the submenu empty of boards.
TrayMenu build_tray_menu(App& app);

// Any thread: rebuilds the menu of the icon "quova", if it exists. Errors dropped.
void refresh_tray_menu(App& app);

// Set-up: the icon with its image, tooltip and menu. Throws the shell's error.
void build_tray_icon(App& app);

// Main thread, where the shell reports clicks: "quit" ends the program with
// exit code 0 at once; any other item runs on a thread of its own.
void on_tray_menu_event(App& app, const std::string& item_id);

// One item's action; every error is dropped.
void handle_tray_menu_item(App& app, const std::string& item_id);

}  // namespace quova
