#pragma once
// The shell's threads for work off the main thread: a small fixed pool of
// workers, and one timer thread that hands tasks to the pool when they fall due.
// A task that throws is dropped with its exception: nobody waits for it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <queue>
#include <thread>
#include <vector>

namespace quova {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // tasks not yet started are dropped; running ones are waited for
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Due tasks in due order (equal times in the order they were added). Not
// thread-safe: TimerThread guards it.
class TimerQueue {
 public:
  using Clock = std::chrono::steady_clock;

  void add(Clock::time_point due, std::function<void()> task);
  // Removes and returns every task due at `now`, earliest first.
  std::vector<std::function<void()>> take_due(Clock::time_point now);
  std::optional<Clock::time_point> next_due() const;
  bool empty() const { return timers_.empty(); }

 private:
  struct Timer {
    Clock::time_point due;
    std::uint64_t seq;
    std::function<void()> task;
    bool operator>(const Timer& other) const { return due != other.due ? due > other.due : seq > other.seq; }
  };
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::uint64_t next_seq_ = 0;
};

// Runs each task once its delay has passed, on timer threads of its own: a
// task never waits behind the worker pool's work, nor behind another timer's.
// A due task goes to an idle timer thread, or to a new one when all are busy
// (one blocked on the store, say); threads left idle for a while end.
class TimerThread {
 public:
  TimerThread();
  ~TimerThread();  // timers not yet due are dropped; running ones are waited for
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  void after(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  void loop();
  void start_task(std::function<void()> task);  // under mutex_
  void run_tasks();
  void join_retired();                           // not under mutex_

  std::mutex mutex_;
  std::condition_variable wake_;
  TimerQueue queue_;
  bool stopping_ = false;
  std::deque<std::function<void()>> due_;  // handed out, not yet taken by a runner
  std::condition_variable due_ready_;
  std::size_t idle_runners_ = 0;
  std::vector<std::thread> runners_;
  std::vector<std::thread::id> retired_;
  std::thread thread_;
};

// The shell's threads together: run_async and run_after of the Shell.
class TaskRunner {
 public:
  explicit TaskRunner(std::size_t workers) : pool_(workers) {}
  void run_async(std::function<void()> task) { pool_.submit(std::move(task)); }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) { timers_.after(delay, std::move(task)); }

 private:
  WorkerPool pool_;
  TimerThread timers_;
};

}  // namespace quova
