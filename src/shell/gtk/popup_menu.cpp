// Native menus from page descriptions, popped up at the pointer.

#include <memory>

#include "core/error.h"
#include "shell/gtk/gtk_shell_impl.h"
#include "shell/menu_description.h"

namespace quova {

namespace {

struct Choice {
  std::function<void(const Json&)> chosen;
};

GtkWidget* item_content(const MenuEntry& entry) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  if (entry.icon) {
    GBytes* bytes = g_bytes_new(entry.icon->rgba.data(), entry.icon->rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, entry.icon->width,
                                                  entry.icon->height, entry.icon->width * 4);
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf), FALSE, FALSE, 0);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }
  GtkWidget* text = gtk_label_new(entry.text.c_str());
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
  if (!entry.accelerator.empty()) {
    GtkWidget* keys = gtk_label_new(entry.accelerator.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(keys), "accelerator");
    gtk_style_context_add_class(gtk_widget_get_style_context(keys), "dim-label");
    gtk_box_pack_end(GTK_BOX(box), keys, FALSE, FALSE, 0);
  }
  return box;
}

GtkWidget* build_item(const MenuEntry& entry, const std::shared_ptr<Choice>& choice);

GtkWidget* build_menu(const std::vector<MenuEntry>& items, const std::shared_ptr<Choice>& choice) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& entry : items) gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(entry, choice));
  return menu;
}

GtkWidget* build_item(const MenuEntry& entry, const std::shared_ptr<Choice>& choice) {
  using Kind = MenuEntry::Kind;
  if (entry.kind == Kind::Separator) {
    GtkWidget* separator = gtk_separator_menu_item_new();
    gtk_widget_show(separator);
    return separator;
  }
  GtkWidget* item = entry.kind == Kind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  if (entry.kind == Kind::Check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
  gtk_container_add(GTK_CONTAINER(item), item_content(entry));
  gtk_widget_set_sensitive(item, entry.enabled);
  if (entry.kind == Kind::Submenu) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(entry.items, choice));
  } else {
    struct Activation {
      std::shared_ptr<Choice> choice;
      Json id;
    };
    auto* activation = new Activation{choice, entry.id};
    g_signal_connect_data(
        item, "activate",
        G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
          auto* a = static_cast<Activation*>(data);
          a->choice->chosen(a->id);
        }),
        activation, [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); }, GConnectFlags(0));
  }
  gtk_widget_show_all(item);
  return item;
}

// One pop-up in flight: its menu, the view it was opened over (cleared should
// the view go first), and the answer once it closes. GTK closes a menu before
// it activates the chosen item, so the answer waits one idle turn.
struct OpenPopup {
  GtkWidget* menu = nullptr;
  GtkWidget* view = nullptr;
  std::function<void(std::string)> done;
  std::string chosen = "null";
  bool closing = false;
};

// The menu's grab took the pointer from the view with a leave at the place it
// was pressed, still inside, and the view hears nothing of where the pointer
// went while the menu was open: the page would keep its hover look (the note's
// toolbar) with the pointer far away. A leave at the pointer's real place,
// when that is off the view, tells it.
void tell_view_where_pointer_is(GtkWidget* view) {
  GdkWindow* window = view ? gtk_widget_get_window(view) : nullptr;
  if (!window) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  double x = 0, y = 0;
  GdkModifierType state{};
  gdk_window_get_device_position_double(window, pointer, &x, &y, &state);
  double win_x = 0, win_y = 0;
  GdkWindow* under = gdk_device_get_window_at_position_double(pointer, &win_x, &win_y);
  const bool inside = x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(view) &&
                      y < gtk_widget_get_allocated_height(view);
  if (under == window && inside) return;
  GdkEvent* leave = gdk_event_new(GDK_LEAVE_NOTIFY);
  leave->crossing.window = GDK_WINDOW(g_object_ref(window));
  leave->crossing.send_event = TRUE;
  leave->crossing.time = GDK_CURRENT_TIME;
  // A pointer above another window may still be within the view's bounds:
  // the view must not find it over the page, so the leave lies just outside.
  leave->crossing.x = inside ? -1 : x;
  leave->crossing.y = inside ? -1 : y;
  int root_x = 0, root_y = 0;
  gdk_window_get_root_coords(window, static_cast<int>(x), static_cast<int>(y), &root_x, &root_y);
  leave->crossing.x_root = root_x;
  leave->crossing.y_root = root_y;
  leave->crossing.mode = GDK_CROSSING_NORMAL;
  leave->crossing.detail = GDK_NOTIFY_NONLINEAR;
  leave->crossing.state = state;
  gdk_event_set_device(leave, pointer);
  gtk_widget_event(view, leave);
  gdk_event_free(leave);
}

void finish_popup(OpenPopup* popup) {
  tell_view_where_pointer_is(popup->view);
  if (popup->view) g_object_remove_weak_pointer(G_OBJECT(popup->view), reinterpret_cast<gpointer*>(&popup->view));
  popup->done(popup->chosen);
  gtk_widget_destroy(popup->menu);
  g_object_unref(popup->menu);
  delete popup;
}

void on_popup_closed(GtkMenuShell*, gpointer data) {
  auto* popup = static_cast<OpenPopup*>(data);
  if (std::exchange(popup->closing, true)) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        finish_popup(static_cast<OpenPopup*>(data));
        return G_SOURCE_REMOVE;
      },
      popup, nullptr);
}

// The click the page answers with this menu: the menu opens where it was
// made, however long the page took to ask, not wherever the pointer has gone
// since (where it could lie under the pointer, an item hovered at once).
GdkEvent* click_trigger(GtkShell::Host& host) {
  if (!host.last_press || !host.press_may_anchor_menu || !host.last_press->button.window) return nullptr;
  host.press_may_anchor_menu = false;
  GdkEvent* event = gdk_event_copy(host.last_press);
  event->button.send_event = TRUE;
  event->button.button = 3;
  return event;
}

// A press at the pointer's place now, for GTK to anchor and grab with: the
// page may open a menu from the keyboard, with no click to answer.
GdkEvent* pointer_trigger(GtkShell::Host& host) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(host.view));
  if (!window) window = gtk_widget_get_window(host.window);
  if (!window) return nullptr;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  double x = 0, y = 0;
  gdk_window_get_device_position_double(window, pointer, &x, &y, nullptr);
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = host.last_press ? gdk_event_get_time(host.last_press) : GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  int root_x = 0, root_y = 0;
  gdk_window_get_root_coords(window, static_cast<int>(x), static_cast<int>(y), &root_x, &root_y);
  event->button.x_root = root_x;
  event->button.y_root = root_y;
  event->button.button = 3;
  gdk_event_set_device(event, pointer);
  return event;
}

// The caller owns the returned (sunk) menu; `chosen` gets the activated item's id.
GtkWidget* build_native_menu(const std::vector<MenuEntry>& items, std::function<void(const Json& id)> chosen) {
  auto choice = std::make_shared<Choice>(Choice{std::move(chosen)});
  GtkWidget* menu = build_menu(items, choice);
  g_object_ref_sink(menu);
  return menu;
}

}  // namespace

void popup_page_menu(GtkShell::Host& host, const Json& description, std::function<void(std::string)> done) {
  auto items = read_menu(description);
  auto* popup = new OpenPopup{nullptr, host.view ? GTK_WIDGET(host.view) : nullptr, std::move(done)};
  if (popup->view) g_object_add_weak_pointer(G_OBJECT(popup->view), reinterpret_cast<gpointer*>(&popup->view));
  popup->menu = build_native_menu(items, [popup](const Json& id) {
    popup->chosen = id.dump(-1, ' ', false, Json::error_handler_t::replace);
  });
  gtk_menu_attach_to_widget(GTK_MENU(popup->menu), host.window, nullptr);
  g_signal_connect(popup->menu, "deactivate", G_CALLBACK(on_popup_closed), popup);
  GdkEvent* trigger = click_trigger(host);
  if (trigger) {
    // At the pointer, GTK would ask where the pointer is now.
    const GdkRectangle click{static_cast<int>(trigger->button.x), static_cast<int>(trigger->button.y), 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(popup->menu), trigger->button.window, &click, GDK_GRAVITY_SOUTH_EAST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
  } else {
    trigger = pointer_trigger(host);
    gtk_menu_popup_at_pointer(GTK_MENU(popup->menu), trigger);
  }
  if (trigger) gdk_event_free(trigger);
  // No pointer grab, no menu: answer at once rather than leave the page waiting.
  if (!gtk_widget_get_visible(popup->menu)) on_popup_closed(nullptr, popup);
}

}  // namespace quova
