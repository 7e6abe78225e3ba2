/*
 * Runs shell work on background threads. WorkerPool hands submitted tasks in order to a fixed set
 * of threads through one mutex-guarded deque. TimerThread keeps a TimerQueue ordered by due time,
 * then by sequence; its clock thread moves due tasks into a deque served by runner threads it
 * starts on demand. A runner idle past kIdleRunnerLife records its id in retired_ and wakes the
 * clock thread, which joins it. Both destructors set stopping_, drop queued work and join their
 * threads; any exception a task throws is swallowed.
 */
#include "shell/task_runner.h"

#include <algorithm>

namespace quova {

namespace {
void run_dropping_errors(const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    // Nobody waits for a pooled task; what it failed to report is lost with it.
  }
}
}  // namespace

WorkerPool::WorkerPool(std::size_t threads) {
  // With zero threads, submitted tasks would never run, so the pool keeps at least one.
  if (threads == 0) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Cleared under the lock, so waking workers see stopping_ and return without starting the
    // tasks that were pending.
    tasks_.clear();
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // Once stopping, a submitted task is dropped without a word.
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    run_dropping_errors(task);
  }
}

void TimerQueue::add(Clock::time_point due, std::function<void()> task) {
  timers_.push(Timer{due, next_seq_++, std::move(task)});
}

std::vector<std::function<void()>> TimerQueue::take_due(Clock::time_point now) {
  std::vector<std::function<void()>> due;
  while (!timers_.empty() && timers_.top().due <= now) {
    // The task is moved out just before pop; ordering uses only due and seq, so the emptied
    // function does not disturb the heap.
    due.push_back(std::move(const_cast<Timer&>(timers_.top()).task));
    timers_.pop();
  }
  return due;
}

std::optional<TimerQueue::Clock::time_point> TimerQueue::next_due() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.top().due;
}

namespace {
// How long a timer thread with nothing to run stays for the next task.
constexpr std::chrono::seconds kIdleRunnerLife{10};
}  // namespace

TimerThread::TimerThread() : thread_([this] { loop(); }) {}

TimerThread::~TimerThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    due_.clear();
  }
  wake_.notify_all();
  // Both must be signalled: wake_ reaches the clock thread and due_ready_ reaches idle runners,
  // and each of them checks stopping_.
  due_ready_.notify_all();
  thread_.join();
  // The clock thread is gone, so nobody adds runners any more.
  for (auto& runner : runners_) runner.join();
}

void TimerThread::after(std::chrono::milliseconds delay, std::function<void()> task) {
  bool sooner;
  {
    std::lock_guard lock(mutex_);
    const auto due = TimerQueue::Clock::now() + delay;
    const auto next = queue_.next_due();
    // Example: with the earliest timer due in 800 ms, a 200 ms timer sets sooner and wakes the
    // clock thread, while a 2000 ms one does not.
    sooner = !next || due < *next;
    queue_.add(due, std::move(task));
  }
  // A timer due after the one the clock thread sleeps for needs no wake-up:
  // the periodic passes re-arm themselves, and waking for each would double
  // the program's idle wake-ups.
  if (sooner) wake_.notify_all();
}

void TimerThread::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!retired_.empty()) {
      // join_retired takes mutex_ itself, and std::mutex is not recursive, so the lock is released
      // around the call.
      lock.unlock();
      join_retired();
      lock.lock();
      continue;
    }
    auto next = queue_.next_due();
    if (!next) {
      // With nothing queued, the clock thread sleeps until after() brings a sooner timer, a runner
      // retires, or destruction begins.
      wake_.wait(lock);
      continue;
    }
    if (TimerQueue::Clock::now() < *next) {
      // An early wake-up, from a sooner timer or a spurious one, just loops and reads the earliest
      // due time again.
      wake_.wait_until(lock, *next);
      continue;
    }
    for (auto& task : queue_.take_due(TimerQueue::Clock::now())) start_task(std::move(task));
  }
}

void TimerThread::start_task(std::function<void()> task) {
  due_.push_back(std::move(task));
  // Pending tasks are compared with idle runners because runners notified in the same pass have
  // not yet taken the lock to dequeue. With two idle runners and three tasks due together, the
  // third starts a new thread.
  if (due_.size() > idle_runners_)
    runners_.emplace_back([this] { run_tasks(); });
  else
    due_ready_.notify_one();
}

void TimerThread::run_tasks() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_runners_;
    // wait_for with a predicate gives false only on a timeout with nothing due and no stop.
    const bool woken = due_ready_.wait_for(lock, kIdleRunnerLife, [this] { return stopping_ || !due_.empty(); });
    --idle_runners_;
    if (stopping_) return;
    if (!woken) {
      // A thread cannot join itself, so it leaves its id for the clock thread and wakes that
      // thread through wake_.
      retired_.push_back(std::this_thread::get_id());
      wake_.notify_all();
      return;
    }
    auto task = std::move(due_.front());
    due_.pop_front();
    // The task runs with the mutex released, so timers can be added and other runners can take
    // work meanwhile.
    lock.unlock();
    run_dropping_errors(task);
    lock.lock();
  }
}

void TimerThread::join_retired() {
  std::vector<std::thread> done;
  {
    std::lock_guard lock(mutex_);
    for (auto id : retired_) {
      auto it = std::find_if(runners_.begin(), runners_.end(), [id](const std::thread& t) { return t.get_id() == id; });
      // An id with no matching thread is skipped.
      if (it == runners_.end()) continue;
      done.push_back(std::move(*it));
      runners_.erase(it);
    }
    retired_.clear();
  }
  // The joins happen after the lock is released, so after() and the runners are not held up while
  // exiting threads finish.
  for (auto& runner : done) runner.join();
}

}  // namespace quova
