#pragma once
// The notification-area icon: an image, a tooltip and a menu of page-style
// items whose choice is reported by id. Main thread only.

#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "shell/menu_description.h"

namespace quova {

// A native menu from a checked description; `chosen` gets the item's id when
// one is activated. The caller owns the returned (floating-sunk) menu.
GtkWidget* build_native_menu(const std::vector<MenuEntry>& items, std::function<void(const Json& id)> chosen);

class Tray {
 public:
  // Throws Error when the image cannot be decoded or the menu is invalid.
  Tray(const std::string& png, const std::string& tooltip, const Json& menu,
       std::function<void(const std::string& item_id)> on_menu_event);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  void set_menu(const Json& menu);  // throws Error for an invalid menu

 private:
  static void on_popup(GtkStatusIcon*, guint button, guint time, gpointer self);
  static void on_activate(GtkStatusIcon*, gpointer self);
  void show_menu();

  GtkStatusIcon* icon_ = nullptr;
  std::vector<MenuEntry> items_;
  std::function<void(const std::string&)> on_menu_event_;
  GtkWidget* open_menu_ = nullptr;
};

// A tray menu may be given as {"items": [...]} or as the bare list.
std::vector<MenuEntry> read_tray_menu(const Json& menu);

}  // namespace quova
