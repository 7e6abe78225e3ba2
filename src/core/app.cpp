/*
 * Holds the application's shared parts. The core pointer is stored and read atomically, so any
 * thread may ask for it, and before set-up core() throws. The data-changed follower is copied
 * under a mutex and then run outside it.
 */
#include "core/app.h"

#include <atomic>

#include "core/error.h"
#include "dashboard/first_lists.h"
#include "windows/layers.h"
#include "windows/picture_files.h"
#include "windows/window_margins.h"

namespace quova {

// Async call lanes hand each ready task to the shell's worker pool, the same pool run_async uses
// for calls that have no lane.
App::App(Shell& shell, Platform platform)
    : shell_(shell), platform_(platform), layers_(std::make_unique<Layers>()),
      margins_(std::make_unique<WindowMargins>()), picture_files_(std::make_unique<PictureFiles>()),
      call_lanes_([&shell](CallLanes::Task task) { shell.run_async(std::move(task)); }),
      first_lists_(std::make_unique<FirstLists>()) {}

// The platform's change reports (the desktop watcher's) reach the program
// through this handle: none may come once it is gone.
App::~App() { platform_.screen.on_change(nullptr); }

Core& App::core() {
  auto core = core_ref();
  if (!core) throw Error("the program is not set up yet");
  return *core;
}

std::shared_ptr<Core> App::core_ref() { return std::atomic_load(&core_); }

void App::set_core(std::shared_ptr<Core> core) { std::atomic_store(&core_, std::move(core)); }

void App::set_data_changed_follower(std::function<void(App&)> follower) {
  std::lock_guard lock(follower_mutex_);
  data_changed_follower_ = std::move(follower);
}

void App::follow_data_changed() {
  std::function<void(App&)> follower;
  {
    std::lock_guard lock(follower_mutex_);
    follower = data_changed_follower_;
  }
  // Calling the copy outside the lock lets a follower replace the follower or announce again
  // without blocking on follower_mutex_.
  if (follower) follower(*this);
}

}  // namespace quova
