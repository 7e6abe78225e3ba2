#include "windows/quit.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "windows/geometry_save.h"

namespace quova {

namespace {

// Opened once, from any thread; waited on by one.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  bool wait_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return opened_.wait_until(lock, deadline, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

bool flush_before_end(App& app, std::chrono::steady_clock::time_point deadline,
                      std::optional<std::chrono::steady_clock::time_point> deadline_for_held_input) {
  auto answered = std::make_shared<Gate>();
  app.shell().ask_pages(kFlushSavesRequest, [answered] { answered->open(); });
  save_unsaved_places(app);
  bool pages = answered->wait_until(deadline);
  // A page still to take input held for it is given longer: asked whether
  // there is one only now, once the input made before the end has been taken.
  if (!pages && deadline_for_held_input && app.shell().input_on_its_way()) {
    deadline = *deadline_for_held_input;
    pages = answered->wait_until(deadline);
  }
  // A page answers once its saves have come back; this also covers calls that
  // were on their way before it was asked, from pages that hold nothing.
  const bool calls = app.page_calls().wait_settled([](std::string_view) { return true; }, time_left(deadline));
  return pages && calls;
}

void end_program(App& app) {
  if (!app.begin_ending()) return;
  const auto now = std::chrono::steady_clock::now();
  // On a timer thread: a worker pool busy with (or blocked on) commands cannot
  // hold the end up, and the pages' saves still find workers to run on.
  app.shell().run_after(std::chrono::milliseconds(0), [&app, now] {
    try {
      flush_before_end(app, now + kEndFlushLimit, now + kEndFlushLimitForHeldInput);
    } catch (const std::exception&) {
      // Whatever could not be written is lost either way; the program still ends.
    }
    app.shell().exit(0);
  });
}

}  // namespace quova
