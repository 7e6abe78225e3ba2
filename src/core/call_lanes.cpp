/*
 * Keeps the tasks of one lane in order: run starts a task at once when its lane is idle and queues
 * it otherwise. start submits the task wrapped so that finished follows it. finished hands the
 * next queued task to start, or erases the lane. Both call submit_ outside the lock.
 */
#include "core/call_lanes.h"

namespace quova {

void CallLanes::run(const std::string& lane, Task task) {
  {
    std::lock_guard lock(mutex_);
    // try_emplace reports true only when it inserted the lane's empty queue, that is when nothing
    // of this lane was running.
    auto [it, idle] = lanes_.try_emplace(lane);
    if (!idle) {
      it->second.push_back(std::move(task));
      return;
    }
  }
  start(lane, std::move(task));
}

void CallLanes::start(const std::string& lane, Task task) {
  submit_([this, lane, task = std::move(task)] {
    try {
      task();
    } catch (...) {
      // The task answers its caller itself; what escapes it must not stop the lane.
    }
    // Reached whether task returned or threw, so the lane moves on to its next queued task.
    finished(lane);
  });
}

void CallLanes::finished(const std::string& lane) {
  Task next;
  {
    std::lock_guard lock(mutex_);
    auto it = lanes_.find(lane);
    if (it == lanes_.end()) return;
    if (it->second.empty()) {
      // The lane is erased once its queue is empty, so the next run call for it starts its task
      // directly instead of queueing behind nothing.
      lanes_.erase(it);
      return;
    }
    next = std::move(it->second.front());
    it->second.pop_front();
  }
  start(lane, std::move(next));
}

}  // namespace quova
