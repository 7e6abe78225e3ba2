#pragma once
// Page calls that must not overtake one another. The page saves a note while
// the previous save may still be on its way, and the worker pool runs what it
// is given side by side: without a lane an older save could land after a newer
// one and undo it. Calls of one lane run one after another, in the order they
// arrived; calls of different lanes, and calls of none, still run side by side.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace quova {

class CallLanes {
 public:
  using Task = std::function<void()>;
  // Hands a task to the threads that run it (the shell's worker pool).
  using Submit = std::function<void(Task)>;

  explicit CallLanes(Submit submit) : submit_(std::move(submit)) {}

  // Submits `task` once every task given before in the same lane has
  // finished, at once when none is running.
  void run(const std::string& lane, Task task);

 private:
  void start(const std::string& lane, Task task);
  void finished(const std::string& lane);

  Submit submit_;
  std::mutex mutex_;
  // A lane is present while one of its tasks runs; its queue holds those
  // waiting behind that one.
  std::map<std::string, std::deque<Task>> lanes_;
};

}  // namespace quova
