#pragma once
// A private X server (Xvfb, on a free display number) with, optionally, the
// openbox window manager, brought up by tests/support/x_display.py (the one
// start-up routine every test with a display uses) and ended with this object.
// The tests run on a machine with no display of their own; a test program
// that crashes takes its display along, as the routine ends when its input
// closes.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace quova::testing {

class XSession {
 public:
  // Throws std::runtime_error, with the reason the routine gave, when the
  // server or the window manager does not come up.
  explicit XSession(bool window_manager);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }

  // Runs a program on this display and waits for it; returns its standard
  // output, or throws when it fails.
  std::string run(const std::vector<std::string>& argv) const;

 private:
  // Ends the routine (and so the display) and waits until it has.
  void end();

  std::string display_;
  pid_t routine_ = -1;
  int input_ = -1;   // the routine's standard input: closing it ends the display
  int errors_ = -1;  // the routine's standard error
};

// Polls `done` (calling `pump` between tries, e.g. to run the GTK main loop)
// until it holds, or gives up (false) after 30 seconds. External processes
// (the X server, the window manager) take their time to react, more so on a
// loaded machine; this only waits for them and measures nothing.
bool eventually(const std::function<bool()>& done, const std::function<void()>& pump = {});

}  // namespace quova::testing
