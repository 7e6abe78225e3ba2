// A window's own menu bar, above its web view. A window whose label has a menu
// described when it is made gets a box for the bar and the view at once, so
// the bar can come and go later without the view changing its parent.

#include "shell/gtk/gtk_shell_impl.h"

namespace quova {

namespace {

using Host = GtkShell::Host;

void make_room_for_menu(Host& host) {
  if (host.box) return;
  host.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // A view already in the window moves into the box, under the bar.
  GtkWidget* view = host.view ? GTK_WIDGET(host.view) : nullptr;
  if (view) {
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(host.window), view);
  }
  gtk_container_add(GTK_CONTAINER(host.window), host.box);
  gtk_widget_show(host.box);
  if (view) {
    gtk_box_pack_end(GTK_BOX(host.box), view, TRUE, TRUE, 0);
    g_object_unref(view);
  }
}

void remove_menu_bar(Host& host) {
  if (host.menu_keys) {
    gtk_window_remove_accel_group(GTK_WINDOW(host.window), host.menu_keys);
    host.menu_keys = nullptr;
  }
  if (host.menu_bar) {
    gtk_widget_destroy(host.menu_bar);
    host.menu_bar = nullptr;
  }
}

}  // namespace

void put_view_in_window(Host& host) {
  if (host.box) {
    gtk_box_pack_end(GTK_BOX(host.box), GTK_WIDGET(host.view), TRUE, TRUE, 0);
  } else {
    gtk_container_add(GTK_CONTAINER(host.window), GTK_WIDGET(host.view));
  }
}

void apply_window_menu(Host& host, const WindowMenu& menu) {
  remove_menu_bar(host);
  make_room_for_menu(host);
  if (menu.menu.empty()) return;
  GtkAccelGroup* keys = gtk_accel_group_new();
  host.menu_bar = render_menu_bar(menu.menu, menu.chosen, keys);
  gtk_box_pack_start(GTK_BOX(host.box), host.menu_bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(host.box), host.menu_bar, 0);
  gtk_widget_show_all(host.menu_bar);
  // The bar's shortcuts work while its window has the keyboard.
  gtk_window_add_accel_group(GTK_WINDOW(host.window), keys);
  host.menu_keys = keys;
  g_object_unref(keys);  // the window keeps it
}

void GtkShell::set_window_menu(std::string_view label, const TrayMenu& menu,
                               std::function<void(const std::string& item_id)> on_choice) {
  WindowMenu described{menu, std::make_shared<std::function<void(const std::string&)>>(std::move(on_choice))};
  auto apply = [this, label = std::string(label), described = std::move(described)] {
    impl_->window_menus[label] = described;
    if (Host* host = host_of(label)) apply_window_menu(*host, described);
  };
  if (on_main_thread()) return apply();
  post_main(std::move(apply));
}

}  // namespace quova
