#pragma once
// An App on fakes with two desktops ("One" current, "Two"), a Core, and a
// window system that takes the window-state, registry and wallpaper locks on
// every call: a window call made while one of them is held deadlocks the test
// instead of passing.

#include <gtest/gtest.h>

#include <map>

#include "core/app.h"
#include "desktops/desktops.h"
#include "windows/desktop_watcher.h"
#include "windows/layers.h"
#include "platform/fake_registry.h"
#include "platform/fake_screen.h"
#include "platform/fake_window_system.h"
#include "shell/fake_shell.h"

namespace quova::testing {

// A fake shell whose native ids can be chosen, to model ids the system reuses.
class IdShell : public FakeShell {
 public:
  std::optional<std::uint64_t> native_handle(std::string_view label) override {
    if (auto it = forced.find(std::string(label)); it != forced.end()) return it->second;
    return FakeShell::native_handle(label);
  }
  std::map<std::string, std::optional<std::uint64_t>> forced;
};

class LockProbe : public WindowSystem {
 public:
  explicit LockProbe(FakeWindowSystem& inner) : inner_(inner) {}
  App* app = nullptr;

  void show_no_activate(std::uint64_t h) override { check(), inner_.show_no_activate(h); }
  void hide(std::uint64_t h) override { check(), inner_.hide(h); }
  bool is_visible(std::uint64_t h) override { return check(), inner_.is_visible(h); }
  void set_keep_above(std::uint64_t h, bool on) override { check(), inner_.set_keep_above(h, on); }
  void set_keep_below(std::uint64_t h, bool on) override { check(), inner_.set_keep_below(h, on); }
  void raise(std::uint64_t h) override { check(), inner_.raise(h); }
  void lower(std::uint64_t h) override { check(), inner_.lower(h); }
  void set_tool_window(std::uint64_t h) override { check(), inner_.set_tool_window(h); }
  bool is_on_current_desktop(std::uint64_t h) override { return check(), inner_.is_on_current_desktop(h); }
  void move_to_current_desktop(std::uint64_t h) override { check(), inner_.move_to_current_desktop(h); }

 private:
  void check() {
    if (!app) return;
    if (auto core = app->core_ref()) core->with_ui([](UiState&) {});
    app->layers().with_registry([](auto&) {});
    app->layers().is_wallpaper_window(0);
  }
  FakeWindowSystem& inner_;
};

struct LayerFixture : ::testing::Test {
  IdShell shell;
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  LockProbe probe{windows};
  App app{shell, Platform{registry, screen, probe}};
  std::shared_ptr<Core> core = std::make_shared<Core>(Connection{});

  LayerFixture() {
    registry.set_desktops({"One", "Two"}, 0);
    app.set_core(core);
    probe.app = &app;
  }

  DesktopEntry desk(std::size_t i) { return read_desktop_list(registry).at(i); }
  void switch_to(std::size_t i) { registry.set_desktops({"One", "Two"}, i); }
  // The platform tells of a change, and the main thread runs what that posted.
  void report() {
    screen.report_change();
    shell.drain();
  }

  std::uint64_t open(const std::string& label) {
    WindowOptions options;
    options.label = label;
    shell.create_window(options);
    auto handle = shell.native_handle(label);
    return handle.value_or(0);
  }

  void apply(const std::string& label, WindowDesktop desktop, Layer layer = Layer::Normal,
             bool focus = false) {
    apply_window_state(app, WindowStateRequest{label, std::move(desktop), layer, focus});
  }

  bool visible(std::uint64_t handle) { return windows.window(handle).value_or(FakeNativeWindow{}).visible; }
  FakeNativeWindow state(std::uint64_t handle) { return windows.window(handle).value_or(FakeNativeWindow{}); }
};

}  // namespace quova::testing
