#pragma once
// A private X server (Xvfb, on a free display number) with, optionally, the
// openbox window manager, started and stopped by this process by pid, so the
// tests run on a machine with no display of its own.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace quova::testing {

class XSession {
 public:
  // Throws std::runtime_error when the server or the window manager does not come up.
  explicit XSession(bool window_manager);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }

  // Runs a program on this display and waits for it; returns its standard
  // output, or throws when it fails.
  std::string run(const std::vector<std::string>& argv) const;

 private:
  pid_t start(const std::vector<std::string>& argv, int keep_fd) const;
  void stop(pid_t& pid);

  std::string display_;
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
};

// Polls `done` (calling `pump` between tries, e.g. to run the GTK main loop)
// until it holds, or gives up (false) after 30 seconds. External processes
// (the X server, the window manager) take their time to react, more so on a
// loaded machine; this only waits for them and measures nothing.
bool eventually(const std::function<bool()>& done, const std::function<void()>& pump = {});

}  // namespace quova::testing
