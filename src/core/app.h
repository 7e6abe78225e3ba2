#pragma once
// The application handle: what every command body, main-thread task and
// background thread reaches the program through.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/call_lanes.h"
#include "core/core.h"
#include "core/page_calls.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace quova {

class Layers;         // windows/layers.h: the process-wide window layer registry
class WindowMargins;  // windows/window_margins.h: the margin each note window was made with
class PictureFiles;   // windows/picture_files.h: the note pictures on disk
class FirstLists;     // dashboard/first_lists.h: the dashboard's first lists, written ahead

class App {
 public:
  App(Shell& shell, Platform platform);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Shell& shell() { return shell_; }
  Platform& platform() { return platform_; }
  Layers& layers() { return *layers_; }
  WindowMargins& margins() { return *margins_; }
  PictureFiles& picture_files() { return *picture_files_; }
  PageCalls& page_calls() { return page_calls_; }
  // Lanes of async page calls on the shell's worker pool.
  CallLanes& call_lanes() { return call_lanes_; }
  FirstLists& first_lists() { return *first_lists_; }

  // True for the first call only: the program starts to end once.
  bool begin_ending() { return !ending_.exchange(true); }

  // The Core exists from set-up on; before that, core() throws.
  Core& core();
  std::shared_ptr<Core> core_ref();
  void set_core(std::shared_ptr<Core> core);

  // What every "data-changed" announcement also sets off (the tray menu's
  // rebuild, installed by start-up). Runs on the announcing thread.
  void set_data_changed_follower(std::function<void(App&)> follower);
  void follow_data_changed();

 private:
  Shell& shell_;
  Platform platform_;
  std::unique_ptr<Layers> layers_;
  std::unique_ptr<WindowMargins> margins_;
  std::unique_ptr<PictureFiles> picture_files_;
  std::shared_ptr<Core> core_;
  PageCalls page_calls_;
  CallLanes call_lanes_;
  std::atomic<bool> ending_{false};
  std::mutex follower_mutex_;
  std::function<void(App&)> data_changed_follower_;
  // Last: its writers reach the program through this handle, and end before the rest goes.
  std::unique_ptr<FirstLists> first_lists_;
};

}  // namespace quova
