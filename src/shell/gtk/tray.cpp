#include "shell/gtk/tray.h"

#include "core/error.h"

namespace quova {

namespace {

GdkPixbuf* decode_png(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) throw Error("this system cannot read PNG images");
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  std::string reason = error ? error->message : "no image in the data";
  if (error) g_error_free(error);
  if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  if (!pixbuf) throw Error("decoding the tray icon: " + reason);
  return pixbuf;
}

std::string id_text(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

}  // namespace

std::vector<MenuEntry> read_tray_menu(const Json& menu) {
  if (menu.is_null()) return {};
  if (menu.is_array()) return read_menu(Json{{"items", menu}});
  return read_menu(menu);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // GtkStatusIcon is what GTK 3 offers for the notification area

Tray::Tray(const std::string& png, const std::string& tooltip, const Json& menu,
           std::function<void(const std::string&)> on_menu_event)
    : items_(read_tray_menu(menu)), on_menu_event_(std::move(on_menu_event)) {
  GdkPixbuf* image = decode_png(png);
  icon_ = gtk_status_icon_new_from_pixbuf(image);
  g_object_unref(image);
  gtk_status_icon_set_tooltip_text(icon_, tooltip.c_str());
  gtk_status_icon_set_title(icon_, tooltip.c_str());
  g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup), this);
  g_signal_connect(icon_, "activate", G_CALLBACK(on_activate), this);
  gtk_status_icon_set_visible(icon_, TRUE);
}

Tray::~Tray() {
  if (open_menu_) {
    gtk_widget_destroy(open_menu_);
    g_object_unref(open_menu_);
  }
  gtk_status_icon_set_visible(icon_, FALSE);
  g_signal_handlers_disconnect_by_data(icon_, this);
  g_object_unref(icon_);
}

G_GNUC_END_IGNORE_DEPRECATIONS

void Tray::set_menu(const Json& menu) { items_ = read_tray_menu(menu); }

void Tray::on_popup(GtkStatusIcon*, guint, guint, gpointer self) { static_cast<Tray*>(self)->show_menu(); }

void Tray::on_activate(GtkStatusIcon*, gpointer self) { static_cast<Tray*>(self)->show_menu(); }

void Tray::show_menu() {
  if (open_menu_) {
    gtk_widget_destroy(open_menu_);
    g_object_unref(open_menu_);
  }
  auto handler = on_menu_event_;
  open_menu_ = build_native_menu(items_, [handler](const Json& id) {
    if (!handler) return;
    try {
      handler(id_text(id));
    } catch (...) {
      // A tray action has nobody to report to.
    }
  });
  gtk_menu_popup_at_pointer(GTK_MENU(open_menu_), nullptr);
}

}  // namespace quova
