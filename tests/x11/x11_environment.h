#pragma once
// The X session every test of this program shares: Xvfb + openbox with two
// desktops, DISPLAY pointing at it, and GTK initialised on it; and small tools
// to make windows and look at them as the window manager sees them.

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "x_session.h"

namespace quova::testing {

XSession& shared_session();

// A display of its own without a window manager, where every change is the
// test's own. One connection stays open for its whole life: a server whose
// last client leaves resets itself, and turns away a client that comes
// meanwhile (the next test's).
class BareSession {
 public:
  BareSession();
  ~BareSession();
  BareSession(const BareSession&) = delete;
  BareSession& operator=(const BareSession&) = delete;
  const std::string& display() const { return session_.display(); }

 private:
  XSession session_{false};
  struct _XDisplay* keeper_;
};

// Switches the window manager to a desktop (from 0) and waits until it did.
void switch_desktop(int index);

// Runs GTK's pending events (window-manager replies arrive this way).
void pump_gtk();

// A toplevel like the shell's: undecorated, realised, not shown.
struct TestWindow {
  explicit TestWindow(GdkWindowTypeHint type = GDK_WINDOW_TYPE_HINT_NORMAL);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  GtkWidget* widget;
  std::uint64_t xid;
};

// xprop's text for one property of a window.
std::string xprop(std::uint64_t xid, const char* property);
bool has(const std::string& text, const std::string& word);
// The window is mapped and viewable.
bool mapped(std::uint64_t xid);

}  // namespace quova::testing
