/*
 * Publishes a tray item on the session bus under the StatusNotifierItem interface, with its menu
 * served by a dbusmenu server. The constructor registers the item object, whose properties are
 * answered by `property` from the stored look, then watches the watcher name; each time a watcher
 * appears the item registers with it and `on_hosted_` hears whether that worked. If the object
 * cannot be registered, an idle callback reports not hosted instead. `set_menu` rebuilds the
 * dbusmenu tree, whose items call `on_chosen_` with their id when activated. The destructor
 * cancels `cancel_` first, so that a registration reply still in flight does not reach a destroyed
 * item.
 */
#include "shell/gtk/status_notifier.h"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <memory>

#include "shell/key_chord.h"

namespace quova {

namespace {

// Registered as the item object and also sent to the watcher as the item's name, so both uses must
// stay the same path.
constexpr const char* kItemPath = "/StatusNotifierItem";
// Given out by the Menu property and served by the dbusmenu server, so the two must agree.
constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";

// Only `interfaces[0]` of this node is registered, and every property named here is answered by
// `property`, so a new property needs a branch there too.
constexpr const char* kItemInterface = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The item is a menu (ItemIsMenu): panels open it on any click themselves, so
// the item's own methods have nothing to do.
void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               GDBusMethodInvocation* invocation, gpointer) {
  // Any method, whatever its name, gets an empty reply rather than an error, so panels that call
  // Activate or ContextMenu anyway see success.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// An underscore marks a mnemonic in dbusmenu labels: each one of the text is doubled.
std::string dbusmenu_label(const std::string& text) {
  // For example "Save_As" becomes "Save__As", which shows as written instead of marking "A".
  std::string out;
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

// [["Control", "Alt", "n"]], as panels read a menu item's keys; none for a
// chord that does not parse.
GVariant* shortcut_of(const std::string& accelerator) {
  KeyChord chord;
  try {
    // A chord that fails to parse throws; returning null then makes `menu_item` set no shortcut
    // property at all.
    chord = parse_key_chord(accelerator);
  } catch (const std::exception&) {
    return nullptr;
  }
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  // Modifiers go in a fixed order (Control, Alt, Shift, Super) with the key last, whatever order
  // the accelerator text used.
  if (chord.control) g_variant_builder_add(&keys, "s", "Control");
  if (chord.alt) g_variant_builder_add(&keys, "s", "Alt");
  if (chord.shift) g_variant_builder_add(&keys, "s", "Shift");
  if (chord.super) g_variant_builder_add(&keys, "s", "Super");
  g_variant_builder_add(&keys, "s", chord.key.c_str());
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
  // The inner list is the one chord; the outer list holds it alone, since a menu item carries one
  // shortcut here.
  g_variant_builder_add_value(&all, g_variant_builder_end(&keys));
  return g_variant_builder_end(&all);
}

using Chosen = std::shared_ptr<std::function<void(const std::string&)>>;

// The `Activation` belongs to the signal closure and is deleted by its destroy notifier when the
// handler is disconnected or the item finalized. The shared `Chosen` lets every item built in one
// `set_menu` call reach the same callback.
void connect_choice(DbusmenuMenuitem* item, const std::string& id, const Chosen& chosen) {
  struct Activation {
    Chosen chosen;
    std::string id;
  };
  g_signal_connect_data(
      item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
      G_CALLBACK(+[](DbusmenuMenuitem*, guint, gpointer data) {
        auto* a = static_cast<Activation*>(data);
        // `on_chosen_` may be empty, so the callback is only called when it holds a target.
        if (*a->chosen) (*a->chosen)(a->id);
      }),
      new Activation{chosen, id}, [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
      GConnectFlags(0));
}

// Returns an item the caller owns and must unref after appending. Separators get only their type;
// submenus get children but no shortcut or handler; other kinds get an optional shortcut and an
// activation handler.
DbusmenuMenuitem* menu_item(const TrayMenuItem& entry, const Chosen& chosen) {
  using Kind = TrayMenuItem::Kind;
  DbusmenuMenuitem* item = dbusmenu_menuitem_new();
  if (entry.kind == Kind::Separator) {
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
    return item;
  }
  dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(entry.label).c_str());
  if (!entry.enabled) dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, FALSE);
  if (entry.kind == Kind::Check) {
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
    dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       entry.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                     : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  }
  if (entry.kind == Kind::Submenu) {
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
    for (const TrayMenuItem& child : entry.children) {
      // Children share the parent's `chosen`, so a choice deep in a submenu reports to the same
      // callback.
      DbusmenuMenuitem* built = menu_item(child, chosen);
      dbusmenu_menuitem_child_append(item, built);
      // The parent keeps the appended child, so the reference from `menu_item` is dropped here.
      g_object_unref(built);
    }
    return item;
  }
  if (!entry.accelerator.empty()) {
    if (GVariant* keys = shortcut_of(entry.accelerator))
      dbusmenu_menuitem_property_set_variant(item, DBUSMENU_MENUITEM_PROP_SHORTCUT, keys);
  }
  connect_choice(item, entry.id, chosen);
  return item;
}

// A null image gives an empty list, which serves the tooltip and the pixmap properties this item
// does not fill.
GVariant* pixmap_list(GdkPixbuf* image) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (image) {
    // Panels take 32-bit ARGB in network byte order, row after row.
    GdkPixbuf* rgba = gdk_pixbuf_add_alpha(image, FALSE, 0, 0, 0);
    const int width = gdk_pixbuf_get_width(rgba);
    const int height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    std::string argb;
    argb.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      // Rows are found by stride, not by `width * 4`, since a row may be padded.
      const guchar* row = pixels + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        const guchar* p = row + x * 4;
        // Moves alpha to the front: a pixel R=10, G=20, B=30, A=255 becomes bytes 255, 10, 20, 30.
        argb += static_cast<char>(p[3]);
        argb += static_cast<char>(p[0]);
        argb += static_cast<char>(p[1]);
        argb += static_cast<char>(p[2]);
      }
    }
    // The bytes are copied into the variant, so `argb` may be freed when the block ends.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", width, height, bytes);
    // `gdk_pixbuf_add_alpha` returned a new pixbuf, released once its pixels are copied.
    g_object_unref(rgba);
  }
  return g_variant_builder_end(&list);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(StatusNotifierLook look, std::function<void(const std::string&)> on_chosen,
                                       std::function<void(bool)> on_hosted)
    : look_(std::move(look)),
      on_chosen_(std::move(on_chosen)),
      on_hosted_(std::move(on_hosted)),
      cancel_(g_cancellable_new()) {
  // Matched by the unref in the destructor.
  if (look_.image) g_object_ref(look_.image);
  // On failure `bus_` stays null and the node is never parsed, which leads to the no-bus path
  // below.
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusNodeInfo* node = bus_ ? g_dbus_node_info_new_for_xml(kItemInterface, nullptr) : nullptr;
  if (node) {
    // Static because the connection keeps the vtable's address; no set-property handler leaves
    // every property read-only.
    static const GDBusInterfaceVTable vtable = {on_method, &StatusNotifierItem::property, nullptr, {}};
    object_id_ = g_dbus_connection_register_object(bus_, kItemPath, node->interfaces[0], &vtable, this, nullptr,
                                                   nullptr);
    g_dbus_node_info_unref(node);
  }
  if (object_id_ == 0) {
    // No session bus, or the path is taken: no panel can reach the item.
    no_bus_source_ = g_idle_add(
        [](gpointer self) -> gboolean {
          auto* item = static_cast<StatusNotifierItem*>(self);
          item->no_bus_source_ = 0;
          item->hosted(false);
          return G_SOURCE_REMOVE;
        },
        this);
    // Neither a menu server nor a watch exists on this path, so `set_menu` only stores the menu.
    return;
  }
  menu_server_ = dbusmenu_server_new(kMenuPath);
  // The appeared callback runs each time the name gains an owner, so the item registers again
  // after a watcher restarts.
  watch_id_ = g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &StatusNotifierItem::on_watcher_appeared,
                                             &StatusNotifierItem::on_watcher_vanished, this, nullptr);
}

StatusNotifierItem::~StatusNotifierItem() {
  // Must come first: a pending `on_registered` then finishes as cancelled and returns without
  // using the freed item.
  g_cancellable_cancel(cancel_);
  g_object_unref(cancel_);
  if (no_bus_source_) g_source_remove(no_bus_source_);
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  if (menu_server_) g_object_unref(menu_server_);
  if (bus_) g_object_unref(bus_);
  if (look_.image) g_object_unref(look_.image);
}

void StatusNotifierItem::set_menu(const TrayMenu& menu) {
  // `menu_set_` lets the first call build even when the menu equals the default `menu_`.
  if (menu_set_ && menu == menu_) return;
  menu_ = menu;
  menu_set_ = true;
  if (!menu_server_) return;
  // Copies the callback once into a shared holder that every item of this tree references.
  auto chosen = std::make_shared<std::function<void(const std::string&)>>(on_chosen_);
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  for (const TrayMenuItem& entry : menu) {
    DbusmenuMenuitem* item = menu_item(entry, chosen);
    dbusmenu_menuitem_child_append(root, item);
    g_object_unref(item);
  }
  // The same menu object on the bus with a new layout: panels read it again
  // and the item itself stays registered.
  dbusmenu_server_set_root(menu_server_, root);
  g_object_unref(root);
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar* owner, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Registered by the object path: the watcher takes this connection's name as the service.
  g_dbus_connection_call(bus, owner, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", kItemPath), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, item->cancel_,
                         &StatusNotifierItem::on_registered, item);
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  static_cast<StatusNotifierItem*>(self)->hosted(false);
}

void StatusNotifierItem::on_registered(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) g_variant_unref(reply);
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  // Only the destructor cancels `cancel_`, so here `self` may already be destroyed.
  if (cancelled) return;  // the item is gone
  // Any other error leaves `reply` null and reports not hosted.
  static_cast<StatusNotifierItem*>(self)->hosted(reply != nullptr);
}

void StatusNotifierItem::hosted(bool yes) {
  if (on_hosted_) on_hosted_(yes);
}

GVariant* StatusNotifierItem::pixmaps() const { return pixmap_list(look_.image); }

GVariant* StatusNotifierItem::property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                       GError**, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const StatusNotifierLook& look = item->look_;
  const std::string_view key(name);
  // Category, Status and WindowId are fixed values, independent of the look.
  if (key == "Category") return g_variant_new_string("ApplicationStatus");
  if (key == "Id") return g_variant_new_string(look.id.c_str());
  if (key == "Title") return g_variant_new_string(look.title.c_str());
  if (key == "Status") return g_variant_new_string("Active");
  if (key == "WindowId") return g_variant_new_int32(0);
  if (key == "IconThemePath") return g_variant_new_string(look.icon_folder.c_str());
  if (key == "IconName") return g_variant_new_string(look.icon_name.c_str());
  if (key == "IconPixmap") return item->pixmaps();
  if (key == "ToolTip") {
    // Tooltip: no icon name, no pixmaps, the title as its text and an empty description.
    return g_variant_new("(s@a(iiay)ss)", "", pixmap_list(nullptr), look.title.c_str(), "");
  }
  if (key == "ItemIsMenu") return g_variant_new_boolean(TRUE);
  if (key == "Menu") return g_variant_new_object_path(kMenuPath);
  // Reached by OverlayIconPixmap and AttentionIconPixmap, since IconPixmap was answered above.
  if (key.ends_with("Pixmap")) return pixmap_list(nullptr);
  // Left are OverlayIconName, AttentionIconName and AttentionMovieName, all empty.
  return g_variant_new_string("");  // the names of overlay, attention and movie: none
}

}  // namespace quova
