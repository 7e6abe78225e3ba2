/*
 * Runs one X session with a window manager for the whole test program as a GoogleTest global
 * environment, and gives tests helpers that act on it. SetUp starts the session, opens a separate
 * connection used only to read root properties, points DISPLAY at the session and waits until the
 * window manager reports two desktops with the first one current; only then does it initialise
 * GTK. TearDown closes GTK's display, then the reader, then the session, so no client outlives its
 * server. The helpers below rely on `g_session` and GTK, so they work only between SetUp and
 * TearDown.
 */
#include "x11_environment.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>

#include "platform/linux/linux_platform.h"
#include "platform/linux/x11_connection.h"

namespace quova::testing {

namespace {

std::unique_ptr<XSession> g_session;
std::unique_ptr<XConnection> g_root_reader;  // closed before the server stops

// An empty result never equals a number, so the callers' comparisons are false until the property
// exists.
std::optional<std::uint32_t> root_cardinal(const char* property) {
  return g_root_reader->with(
      [&](Display* d) { return x11::read_long(d, DefaultRootWindow(d), property, XA_CARDINAL); });
}

class X11Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    prepare_x11_threads();
    g_session = std::make_unique<XSession>(true);
    g_root_reader = std::make_unique<XConnection>(g_session->display().c_str());
    ::setenv("DISPLAY", g_session->display().c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // wmctrl only asks, and a window manager still starting up may miss it:
    // ask again until it is done.
    int polls = 0;
    if (!eventually([&] {
          if (root_cardinal("_NET_NUMBER_OF_DESKTOPS") == 2u && root_cardinal("_NET_CURRENT_DESKTOP") == 0u)
            return true;
          // Asks again on polls 0, 40, 80 and so on; with eventually's 25 ms sleep between polls,
          // that is about once a second.
          if (polls++ % 40 == 0) {
            g_session->run({"wmctrl", "-n", "2"});
            g_session->run({"wmctrl", "-s", "0"});
          }
          return false;
        }))
      throw std::runtime_error("the window manager did not make two desktops");
    // This comes after DISPLAY is set, so GTK opens the shared session's server.
    if (!gtk_init_check(nullptr, nullptr))
      throw std::runtime_error("GTK cannot open " + g_session->display());
  }

  void TearDown() override {
    // GTK's connection is closed first, while the server it talks to still runs.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_close(display);
    g_root_reader.reset();
    g_session.reset();
  }
};

// Registered during static initialisation, so SetUp runs before the first test; GoogleTest owns
// the environment.
const auto* const g_registered = ::testing::AddGlobalTestEnvironment(new X11Environment);

}  // namespace

// `session_` is declared first, so the display exists before `keeper_` opens a connection to it.
BareSession::BareSession() : keeper_(XOpenDisplay(session_.display().c_str())) {
  if (!keeper_) throw std::runtime_error("cannot open " + session_.display());
}

BareSession::~BareSession() { XCloseDisplay(keeper_); }

XSession& shared_session() { return *g_session; }

void switch_desktop(int index) {
  int polls = 0;
  if (!eventually([&] {
        if (root_cardinal("_NET_CURRENT_DESKTOP") == std::uint32_t(index)) return true;
        // The same cadence as in SetUp: wmctrl is sent again about once a second until the switch
        // shows.
        if (polls++ % 40 == 0) g_session->run({"wmctrl", "-s", std::to_string(index)});
        return false;
      }))
    throw std::runtime_error("the window manager did not switch to desktop " + std::to_string(index));
}

void pump_gtk() {
  GdkDisplay* display = gdk_display_get_default();
  // The round trip makes events the server has already sent reach the queue before it is drained;
  // FALSE keeps each iteration from blocking.
  if (display) gdk_display_sync(display);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

TestWindow::TestWindow(GdkWindowTypeHint type) {
  widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(widget), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(widget), 200, 150);
  gtk_window_move(GTK_WINDOW(widget), 300, 200);
  gtk_window_set_type_hint(GTK_WINDOW(widget), type);
  // Realising without showing gives the window an X id while it stays unmapped.
  gtk_widget_realize(widget);
  xid = gdk_x11_window_get_xid(gtk_widget_get_window(widget));
}

TestWindow::~TestWindow() {
  gtk_widget_destroy(widget);
  // Lets the destruction reach the server before the next test looks at windows.
  pump_gtk();
}

std::string xprop(std::uint64_t xid, const char* property) {
  return shared_session().run({"xprop", "-id", std::to_string(xid), property});
}

bool has(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

bool mapped(std::uint64_t xid) {
  XWindowAttributes attributes;
  Display* d = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  // Uses GTK's own connection; IsViewable needs the window and all its ancestors mapped.
  return XGetWindowAttributes(d, xid, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace quova::testing
