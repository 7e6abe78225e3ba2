// The desktop watcher beside the shell's real threads: commands fill the worker
// pool and the store stays locked, as during a long database operation, yet a
// switch of the virtual desktop that the platform reports (on a thread of its
// own) is still followed at once.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include "core/app.h"
#include "desktops/desktops.h"
#include "platform/fake_registry.h"
#include "platform/fake_screen.h"
#include "platform/fake_window_system.h"
#include "shell/fake_shell.h"
#include "shell/task_runner.h"
#include "windows/desktop_watcher.h"
#include "windows/layers.h"

namespace quova {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The fake shell's windows and main-thread queue (run by the test), with the
// real shell's worker pool and timers.
class ThreadedShell : public FakeShell {
 public:
  void run_async(std::function<void()> task) override { runner_->run_async(std::move(task)); }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    runner_->run_after(delay, std::move(task));
  }
  // Ends the threads while everything their tasks reach still exists.
  void stop() { runner_.reset(); }

 private:
  std::unique_ptr<TaskRunner> runner_ = std::make_unique<TaskRunner>(2);
};

struct WatcherUnderLoad : ::testing::Test {
  ThreadedShell shell;
  FakeRegistry registry;
  FakeScreen screen;
  FakeWindowSystem windows;
  App app{shell, Platform{registry, screen, windows}};
  std::shared_ptr<Core> core = std::make_shared<Core>(Connection{});

  WatcherUnderLoad() {
    registry.set_desktops({"One", "Two"}, 0);
    app.set_core(core);
  }
  ~WatcherUnderLoad() override { shell.stop(); }

  std::uint64_t open_on(const std::string& label, std::size_t desktop) {
    WindowOptions options;
    options.label = label;
    shell.create_window(options);
    apply_window_state(app, WindowStateRequest{label, read_desktop_list(registry).at(desktop), Layer::Normal, false});
    return shell.native_handle(label).value_or(0);
  }
  bool visible(std::uint64_t handle) { return windows.window(handle).value_or(FakeNativeWindow{}).visible; }
};

TEST_F(WatcherUnderLoad, FollowsASwitchWhileTheStoreIsLockedAndTheWorkersAreBusy) {
  const std::uint64_t two = open_on("note-two", 1);
  ASSERT_FALSE(visible(two));
  start_desktop_watcher(app, nullptr);

  std::promise<void> unlock;
  std::shared_future<void> unlocked = unlock.get_future().share();
  std::latch locked(1);
  std::thread holder([&] {
    core->with_db([&](Connection&) {
      locked.count_down();
      unlocked.wait();
    });
  });
  locked.wait();
  // Commands and a place save that wait for the store, as many as there are workers and more.
  for (int i = 0; i < 8; ++i) shell.run_async([this] { core->with_db([](Connection&) {}); });
  shell.run_after(0ms, [this] { core->with_db([](Connection&) {}); });

  registry.set_desktops({"One", "Two"}, 1);
  std::thread platform_thread([this] { screen.report_change(); });
  // The store stays held until the window is shown (or long past any goal):
  // a window shown meanwhile did not wait for the store, however slow the machine.
  const auto deadline = Clock::now() + 20s;
  bool followed = false;
  while (!followed && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    shell.drain();
    followed = visible(two);
  }
  unlock.set_value();
  holder.join();
  platform_thread.join();
  EXPECT_TRUE(followed) << "the window of the desktop switched to is shown while the store is held";
}

}  // namespace
}  // namespace quova
