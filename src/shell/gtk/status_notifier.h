#pragma once
// The tray icon as a StatusNotifierItem on the session bus, the way panels
// read such items today: its id, title, tooltip and image as properties, its
// menu as a com.canonical.dbusmenu object beside it. It registers with the
// panel's StatusNotifierWatcher once each time a watcher appears; a new menu
// replaces the old one in place, under the same object, so the panel keeps the
// item and reads the menu again. Main thread only.

#include <functional>
#include <string>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "shell/tray_menu.h"

typedef struct _DbusmenuServer DbusmenuServer;

namespace quova {

// The bus name of the panel's watcher that items register with.
inline constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

struct StatusNotifierLook {
  std::string id;
  std::string title;  // also the tooltip's title
  std::string icon_name;
  std::string icon_folder;  // where panels find the icon by its name
  GdkPixbuf* image = nullptr;  // the same image, for panels that take pixels; borrowed
};

class StatusNotifierItem {
 public:
  // `on_chosen` hears the id of each menu item clicked; `on_hosted` hears
  // whether a watcher holds the item now (true) or there is none (false),
  // each time that changes. Both run on the main thread, never from here.
  StatusNotifierItem(StatusNotifierLook look, std::function<void(const std::string&)> on_chosen,
                     std::function<void(bool)> on_hosted);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // The same menu again changes nothing on the bus.
  void set_menu(const TrayMenu& menu);

 private:
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer self);
  static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                            GError**, gpointer self);

  void hosted(bool yes);
  GVariant* pixmaps() const;

  StatusNotifierLook look_;
  std::function<void(const std::string&)> on_chosen_;
  std::function<void(bool)> on_hosted_;
  GDBusConnection* bus_ = nullptr;
  GCancellable* cancel_ = nullptr;
  guint object_id_ = 0;
  guint watch_id_ = 0;
  guint no_bus_source_ = 0;
  DbusmenuServer* menu_server_ = nullptr;
  TrayMenu menu_;
  bool menu_set_ = false;
};

}  // namespace quova
