#pragma once
// Whether anything on the desktop shows tray icons. The tray library offers
// its icon to a panel's StatusNotifierWatcher on the session bus and, where no
// watcher runs, to an XEmbed system tray (the owner of the screen's
// "_NET_SYSTEM_TRAY_S<n>" selection). Where neither runs, the icon and its
// menu show nowhere. Made and changed on the main thread; present() may be
// read from any thread.

#include <atomic>
#include <functional>

#include <gtk/gtk.h>

namespace quova {

class TrayHosts {
 public:
  // Asks the session bus and the X server once, at once, then follows both.
  // `on_change` runs on the main thread whenever present() changes.
  explicit TrayHosts(std::function<void()> on_change);
  ~TrayHosts();
  TrayHosts(const TrayHosts&) = delete;
  TrayHosts& operator=(const TrayHosts&) = delete;

  bool present() const { return watcher_.load() || xembed_.load(); }

 private:
  void set_watcher(bool running);
  void read_xembed();
  void changed(bool before);

  std::function<void()> on_change_;
  std::atomic<bool> watcher_{false};
  std::atomic<bool> xembed_{false};
  guint name_watch_ = 0;
  GtkClipboard* tray_selection_ = nullptr;  // owned by GTK, per display and selection
  gulong owner_handler_ = 0;
};

}  // namespace quova
