#pragma once
// The main-thread side of GtkShell: its windows, the shared web context and
// the parts built on GTK. Included by the shell's own sources only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <vector>

#include "shell/gtk/embedded_pages.h"
#include "shell/gtk/global_keys.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/tray.h"

namespace quova {

struct GtkShell::Host {
  GtkShell* shell = nullptr;
  std::string label;
  std::uint64_t id = 0;
  WindowOptions options;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  GdkEvent* last_press = nullptr;  // the view's last mouse button press: what a window move starts from
  bool pressed = false;            // that press has not been released yet
  GtkShell::Impl* impl = nullptr;
  std::string address{};  // the page, loaded when its turn comes (page_loads.cpp)
  guint load_patience = 0;  // while loading: the timer after which it no longer holds others back
};

struct GtkShell::Impl {
  WebKitWebContext* context = nullptr;
  WebKitSettings* see_through_settings = nullptr;  // the drawing mode's, for see-through windows
  WebKitSettings* opaque_settings = nullptr;       // accelerated compositing off, for every other window
  PageStore pages{embedded_pages()};
  std::map<std::uint64_t, Host*> hosts;  // by window id
  std::vector<Host*> views;              // live views, oldest first: the first is every new view's relative
                                         // (a window gets its view when its page's turn to load comes)
  bool reload_scheduled = false;
  std::vector<Host*> waiting;  // windows whose page has not started loading (nor has a view yet), oldest first
  std::vector<Host*> loading;  // the views whose page is loading now
  bool first_painted = false;  // a page has drawn: the others may load side by side
  bool pick_scheduled = false;
  std::map<std::string, std::unique_ptr<Tray>, std::less<>> trays;
  std::unique_ptr<GlobalKeys> keys;
};

// The web context every view shares: its folders, the page scheme and its rules.
WebKitWebContext* make_web_context(const PageStore& pages, const std::filesystem::path& data_dir);
WebKitSettings* make_web_settings(bool accelerated_compositing);
// A window's web view, bound to its page channel and the navigation rules.
WebKitWebView* make_web_view(GtkShell::Host& host, GtkShell::Impl& impl);
// The window shows what is behind it: it was asked to be see-through and the
// screen is composited (gtk_windows.cpp).
bool draws_see_through(const GtkShell::Host& host);
// Makes the window's web view and puts it in the window (gtk_windows.cpp).
void attach_web_view(GtkShell::Impl& impl, GtkShell::Host& host);
// Loads the view's page once the pages before it have loaded (page_loads.cpp).
void queue_page_load(GtkShell::Impl& impl, GtkShell::Host& host, std::string address);
// The view's page has drawn its first frame: the next page may load.
void page_painted(GtkShell::Impl& impl, GtkShell::Host& host);
// A view going away: it no longer waits, nor holds the others back.
void forget_page_load(GtkShell::Impl& impl, GtkShell::Host& host);
// Serves a quova://app/ request from the embedded pages.
void serve_page_request(WebKitURISchemeRequest* request, const PageStore& pages);

// Pops a page-described menu up at the pointer; `done` gets the chosen item's
// id as JSON text, or "null". Throws Error for a bad description.
void popup_page_menu(GtkShell::Host& host, const Json& description, std::function<void(std::string)> done);

}  // namespace quova
