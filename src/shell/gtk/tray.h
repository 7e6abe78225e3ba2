#pragma once
// The notification-area icon: a StatusNotifierItem where a panel hosts such
// items, else an XEmbed icon for the older trays, shown only while no panel
// holds the item. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "shell/tray_menu.h"

namespace quova {

class StatusNotifierItem;

class Tray {
 public:
  // `icon_folder` receives the icon's image as a file, which is how panels
  // read it by name. Throws Error when the image cannot be decoded or written.
  Tray(const std::string& id, const std::string& png, const std::string& tooltip, const TrayMenu& menu,
       std::function<void(const std::string& item_id)> on_menu_event, const std::filesystem::path& icon_folder);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Updates the menu in place: the icon stays where it is.
  void set_menu(const TrayMenu& menu);

 private:
  using Handler = std::function<void(const std::string&)>;

  void use_fallback(bool wanted);
  void pop_up_fallback_menu(guint button, guint32 time);

  std::string tooltip_;
  GdkPixbuf* image_ = nullptr;
  TrayMenu menu_;
  std::shared_ptr<Handler> on_menu_event_;
  std::unique_ptr<StatusNotifierItem> item_;
  GtkStatusIcon* fallback_ = nullptr;
  GtkWidget* fallback_menu_ = nullptr;
};

// The menu's widgets: plain labels, check states set before any handler is
// connected, accelerators shown beside the items that have a chord that parses.
GtkWidget* render_tray_menu(const TrayMenu& menu, std::shared_ptr<std::function<void(const std::string&)>> chosen);

}  // namespace quova
