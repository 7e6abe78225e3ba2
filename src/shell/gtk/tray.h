#pragma once
// The notification-area icon: a StatusNotifierItem with its menu exported over
// D-Bus where a panel hosts such items, else the library's own XEmbed icon.
// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "shell/tray_menu.h"

typedef struct _AppIndicator AppIndicator;

namespace quova {

class Tray {
 public:
  // `icon_folder` receives the icon's image as a file, which is how panels
  // read it. Throws Error when the image cannot be decoded or written.
  Tray(const std::string& id, const std::string& png, const std::string& tooltip, const TrayMenu& menu,
       std::function<void(const std::string& item_id)> on_menu_event, const std::filesystem::path& icon_folder);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  void set_menu(const TrayMenu& menu);

 private:
  using Handler = std::function<void(const std::string&)>;

  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::shared_ptr<Handler> on_menu_event_;
};

// The menu's widgets: plain labels, check states set before any handler is
// connected, accelerators shown beside the items that have a chord that parses.
GtkWidget* render_tray_menu(const TrayMenu& menu, std::shared_ptr<std::function<void(const std::string&)>> chosen);
// The same items as a window's menu bar, one menu per top-level submenu; the
// accelerators go into `accels`, for the window to take.
GtkWidget* render_menu_bar(const TrayMenu& menu, std::shared_ptr<std::function<void(const std::string&)>> chosen,
                           GtkAccelGroup* accels);

}  // namespace quova
