#include "shell/gtk/tray.h"

#include <fstream>

#include "core/error.h"
#include "shell/gtk/status_notifier.h"
#include "shell/key_chord.h"

namespace quova {

namespace {

using Chosen = std::shared_ptr<std::function<void(const std::string&)>>;

// The image, owned by the caller.
GdkPixbuf* decode_png(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) throw Error("this system cannot read PNG images");
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* image = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (image) g_object_ref(image);
  std::string reason = error ? error->message : "no image in the data";
  if (error) g_error_free(error);
  if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  if (!image) throw Error("decoding the tray icon: " + reason);
  return image;
}

// Panels read an item's icon by name from a folder it names, so the image
// goes there as a file, written whole under a temporary name first.
void write_icon(const std::filesystem::path& file, const std::string& png) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw Error("creating " + file.parent_path().string() + ": " + ec.message());
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) throw Error("writing " + temporary.string());
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) throw Error("writing " + file.string() + ": " + ec.message());
}

void show_accelerator(GtkWidget* item, GtkAccelGroup* accels, const std::string& chord) {
  if (chord.empty()) return;
  KeyChord parsed;
  try {
    parsed = parse_key_chord(chord);
  } catch (const Error&) {
    return;  // a chord that does not parse is simply not shown
  }
  const guint key = gdk_keyval_to_lower(gdk_keyval_from_name(parsed.key.c_str()));
  if (key == GDK_KEY_VoidSymbol || key == 0) return;
  auto mods = GdkModifierType(0);
  if (parsed.control) mods = GdkModifierType(mods | GDK_CONTROL_MASK);
  if (parsed.alt) mods = GdkModifierType(mods | GDK_MOD1_MASK);
  if (parsed.shift) mods = GdkModifierType(mods | GDK_SHIFT_MASK);
  if (parsed.super) mods = GdkModifierType(mods | GDK_SUPER_MASK);
  // The group is never attached to a window: the keys are only shown here,
  // the global shortcuts themselves are grabbed elsewhere.
  gtk_widget_add_accelerator(item, "activate", accels, key, mods, GTK_ACCEL_VISIBLE);
}

void connect_choice(GtkWidget* item, const std::string& id, const Chosen& chosen) {
  struct Activation {
    Chosen chosen;
    std::string id;
  };
  g_signal_connect_data(
      item, "activate",
      G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
        auto* a = static_cast<Activation*>(data);
        if (!*a->chosen) return;
        try {
          (*a->chosen)(a->id);
        } catch (...) {
          // A tray action has nobody to report to.
        }
      }),
      new Activation{chosen, id}, [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
      GConnectFlags(0));
}

GtkWidget* render_menu(const TrayMenu& items, GtkAccelGroup* accels, const Chosen& chosen);

GtkWidget* render_item(const TrayMenuItem& entry, GtkAccelGroup* accels, const Chosen& chosen) {
  using Kind = TrayMenuItem::Kind;
  if (entry.kind == Kind::Separator) return gtk_separator_menu_item_new();
  // Labels are plain text: no mnemonic underscores, no markup.
  GtkWidget* item = entry.kind == Kind::Check ? gtk_check_menu_item_new_with_label(entry.label.c_str())
                                              : gtk_menu_item_new_with_label(entry.label.c_str());
  gtk_widget_set_sensitive(item, entry.enabled);
  if (entry.kind == Kind::Check) {
    // Before the handler is connected, so building a menu never counts as a click.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
  }
  if (entry.kind == Kind::Submenu) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), render_menu(entry.children, accels, chosen));
  } else {
    show_accelerator(item, accels, entry.accelerator);
    connect_choice(item, entry.id, chosen);
  }
  return item;
}

GtkWidget* render_menu(const TrayMenu& items, GtkAccelGroup* accels, const Chosen& chosen) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& entry : items) gtk_menu_shell_append(GTK_MENU_SHELL(menu), render_item(entry, accels, chosen));
  return menu;
}

}  // namespace

GtkWidget* render_tray_menu(const TrayMenu& menu, Chosen chosen) {
  GtkAccelGroup* accels = gtk_accel_group_new();
  GtkWidget* widget = render_menu(menu, accels, chosen);
  g_object_set_data_full(G_OBJECT(widget), "quova-accels", accels, g_object_unref);
  gtk_widget_show_all(widget);
  return widget;
}

Tray::Tray(const std::string& id, const std::string& png, const std::string& tooltip, const TrayMenu& menu,
           std::function<void(const std::string&)> on_menu_event, const std::filesystem::path& icon_folder)
    : tooltip_(tooltip), menu_(menu), on_menu_event_(std::make_shared<Handler>(std::move(on_menu_event))) {
  image_ = decode_png(png);
  const std::string icon_name = id + "-tray";
  try {
    write_icon(icon_folder / (icon_name + ".png"), png);
  } catch (...) {
    g_object_unref(image_);
    throw;
  }
  std::weak_ptr<Handler> handler = on_menu_event_;
  item_ = std::make_unique<StatusNotifierItem>(
      StatusNotifierLook{id, tooltip, icon_name, icon_folder.string(), image_},
      [handler](const std::string& item_id) {
        auto chosen = handler.lock();
        if (!chosen || !*chosen) return;
        try {
          (*chosen)(item_id);
        } catch (...) {
          // A tray action has nobody to report to.
        }
      },
      [this](bool hosted) { use_fallback(!hosted); });
  item_->set_menu(menu_);
}

Tray::~Tray() {
  item_.reset();
  if (fallback_) g_object_unref(fallback_);
  if (fallback_menu_) gtk_widget_destroy(fallback_menu_);
  g_object_unref(image_);
}

void Tray::set_menu(const TrayMenu& menu) {
  menu_ = menu;
  item_->set_menu(menu_);
  // A fallback menu open right now stays as it is; the new one shows from its next opening.
}

// Trays of the older kind embed an icon window; it is only there while no
// panel holds the status item, so the icon never shows twice.
void Tray::use_fallback(bool wanted) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!wanted) {
    if (fallback_) gtk_status_icon_set_visible(fallback_, FALSE);
    return;
  }
  if (!fallback_) {
    fallback_ = gtk_status_icon_new_from_pixbuf(image_);
    gtk_status_icon_set_title(fallback_, tooltip_.c_str());
    gtk_status_icon_set_tooltip_text(fallback_, tooltip_.c_str());
    // Either button opens the menu.
    g_signal_connect(fallback_, "activate", G_CALLBACK(+[](GtkStatusIcon*, gpointer self) {
                       static_cast<Tray*>(self)->pop_up_fallback_menu(1, gtk_get_current_event_time());
                     }),
                     this);
    g_signal_connect(fallback_, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint button, guint time, gpointer self) {
                       static_cast<Tray*>(self)->pop_up_fallback_menu(button, time);
                     }),
                     this);
  }
  gtk_status_icon_set_visible(fallback_, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void Tray::pop_up_fallback_menu(guint button, guint32 time) {
  if (fallback_menu_) gtk_widget_destroy(fallback_menu_);
  fallback_menu_ = render_tray_menu(menu_, on_menu_event_);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_menu_popup(GTK_MENU(fallback_menu_), nullptr, nullptr, gtk_status_icon_position_menu, fallback_, button, time);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace quova
