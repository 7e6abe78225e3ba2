#pragma once
// The real core, store and dispatcher on the fake shell and fake platform, in
// one process, driven by JSON lines (see README.md).

#include <filesystem>
#include <functional>
#include <string>

#include "core/app.h"
#include "platform/fake_registry.h"
#include "platform/fake_screen.h"
#include "platform/fake_window_system.h"
#include "shell/fake_shell.h"

namespace quova::devhost {

class DevHost {
 public:
  // `emit` receives every output line (without its line break), in order.
  DevHost(const std::filesystem::path& data_dir, std::function<void(const std::string&)> emit);

  // Runs set-up; throws Error when the start stops.
  void start();
  // Handles one input line: a call or a control.
  void handle_line(const std::string& line);

  FakeShell& shell() { return shell_; }
  App& app() { return app_; }
  // Also hands every announcement to `listener` (the HTTP mode's event streams).
  void set_event_listener(std::function<void(const Announcement&)> listener);

 private:
  void handle_call(const Json& id, const Json& request);
  void handle_control(const Json& id, const std::string& name, const Json& request);
  Json windows_json();
  void answer(const Json& id, const std::string& key, const std::string& raw_json);

  std::function<void(const std::string&)> emit_;
  std::function<void(const Announcement&)> listener_;
  FakeShell shell_;
  FakeRegistry registry_;
  FakeScreen screen_;
  FakeWindowSystem windows_;
  App app_;
};

}  // namespace quova::devhost
