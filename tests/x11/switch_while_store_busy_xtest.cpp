// A switch of the virtual desktop while the store is held by someone else, as
// by a command in SQLite's busy wait: the real watcher and the real
// re-synchronisation on real X windows. The window of the desktop left is
// hidden on the X server, and a timer of the main thread fires, while the store
// is still held.

// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "core/app.h"
#include "desktops/desktops.h"
#include "shell/fake_shell.h"
#include "shell/task_runner.h"
#include "store/database.h"
#include "store/store.h"
#include "windows/desktop_watcher.h"
#include "windows/layers.h"
#include "windows/sync_windows.h"
// Last: the X headers define macros (None, Bool) that clash with the names above.
#include "platform/linux/linux_platform.h"
#include "x11_environment.h"

namespace quova {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::eventually;
using testing::mapped;
using testing::pump_gtk;
using testing::TestWindow;

// The watcher on the platform's own thread (woken by the X server), the main
// thread's queue run by the test thread, a real worker pool, and native
// handles of real X windows.
class BusyStoreShell : public FakeShell {
 public:
  std::optional<std::uint64_t> native_handle(std::string_view label) override {
    auto it = xids.find(std::string(label));
    if (it == xids.end()) return std::nullopt;
    return it->second;
  }
  void run_async(std::function<void()> task) override { runner_->run_async(std::move(task)); }
  // Ends the workers while everything their tasks reach still exists.
  void stop() { runner_.reset(); }
  std::map<std::string, std::uint64_t> xids;

 private:
  std::unique_ptr<TaskRunner> runner_ = std::make_unique<TaskRunner>(2);
};

double ms_since(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

struct SwitchWhileStoreBusy : ::testing::Test {
  BusyStoreShell shell;
  LinuxPlatform platform;
  App app{shell, platform.platform()};
  std::vector<DesktopEntry> desktops = read_desktop_list(app.platform().registry);

  SwitchWhileStoreBusy() {
    Connection conn = open_database(":memory:");
    run_migrations(conn);
    app.set_core(std::make_shared<Core>(std::move(conn)));
  }
  ~SwitchWhileStoreBusy() override {
    shell.stop();
    testing::switch_desktop(0);
  }

  // A note of the first desktop, stored, with an open window shown by the layers.
  std::string open_note_window_on_first_desktop(const TestWindow& window) {
    Note note;
    note.id = "0c6f1f5e-6d3f-4b55-8d0e-5b3a1c2d9e10";
    note.placement = Placement::Desktop;
    note.desktop = desktops.at(0).key;
    note.content = "{\"type\":\"doc\"}";
    save_note(app.core(), note);
    const std::string label = "note-" + note.id;
    WindowOptions options;
    options.label = label;
    shell.create_window(options);
    shell.xids[label] = window.xid;
    apply_window_state(app, WindowStateRequest{label, desktops.at(0), Layer::Normal, false});
    return label;
  }

  bool synced() {
    for (const auto& a : shell.announcements())
      if (a.event == "data-changed") return true;
    return false;
  }
};

TEST_F(SwitchWhileStoreBusy, TheWindowsFollowAndTheMainThreadRunsWhileTheStoreIsHeld) {
  ASSERT_EQ(desktops.size(), 2u);
  TestWindow window;
  open_note_window_on_first_desktop(window);
  ASSERT_TRUE(eventually([&] { return mapped(window.xid); }, pump_gtk));
  start_desktop_watcher(app, sync_windows);

  // The store is held until the test lets it go, or for 3 s at most: far
  // longer than the 400 ms goal, yet short enough that a run that waits for it
  // ends. A hide or a timer seen while it is still held did not wait for it,
  // however slow or loaded the machine is, so that is what is asserted; the
  // times are printed beside the goal.
  std::promise<void> let_go;
  std::atomic<bool> held{false}, released{false};
  std::promise<void> holding;
  std::thread holder([&, go = let_go.get_future()] {
    app.core().with_db([&](Connection&) {
      held = true;
      holding.set_value();
      go.wait_for(3s);
      released = true;
    });
  });
  holding.get_future().wait();

  testing::switch_desktop(1);
  ASSERT_TRUE(eventually([&] { return current_desktop_token(app.platform().registry) == desktops[1].token; }));
  const auto seen = Clock::now();
  // A main-thread timer due 100 ms after the switch is seen.
  struct TimerSeen {
    std::atomic<bool>* released;
    Clock::time_point at{};
    bool while_held = false;
  } timer{&released};
  const guint source = g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        auto* t = static_cast<TimerSeen*>(data);
        t->at = Clock::now();
        t->while_held = !t->released->load();
        return G_SOURCE_REMOVE;
      },
      &timer);

  bool hidden_while_held = false;
  double hide_ms = -1;
  while (ms_since(seen) < 5000 && (hide_ms < 0 || timer.at == Clock::time_point{})) {
    pump_gtk();
    shell.drain();
    if (hide_ms < 0 && !mapped(window.xid)) {
      hide_ms = ms_since(seen);
      hidden_while_held = !released;
    }
    std::this_thread::sleep_for(2ms);
  }
  if (timer.at == Clock::time_point{}) g_source_remove(source);
  const bool store_was_still_held = !released;
  let_go.set_value();
  holder.join();
  const double timer_late_ms =
      timer.at == Clock::time_point{} ? -1 : std::chrono::duration<double, std::milli>(timer.at - seen).count() - 100;
  std::printf("hide landed %.0f ms after the switch was seen (goal <= 400 ms); the 100 ms timer fired %.0f ms late\n",
              hide_ms, timer_late_ms);

  EXPECT_TRUE(held);
  EXPECT_TRUE(hidden_while_held) << "the window of the desktop left is hidden while the store is held (" << hide_ms
                                 << " ms)";
  EXPECT_TRUE(timer.while_held)
      << "the main thread's timer fires while the store is held (" << timer_late_ms << " ms late)";
  EXPECT_TRUE(store_was_still_held);
  // The records were read once the store was free: the switch did need it.
  EXPECT_TRUE(eventually([&] {
    shell.drain();
    return synced();
  }));
}

}  // namespace
}  // namespace quova
