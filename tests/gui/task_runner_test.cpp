/*
 * Tests three parts of the task runner. WorkerPool runs submitted tasks on its own threads, never
 * the caller's, and keeps running tasks after one throws. TimerQueue only stores tasks: it hands
 * back those due by a given time, ordered by due time and then by order added, without running
 * them. TimerThread runs timers on a thread of its own, keeps other timers moving while one task
 * blocks, and notices a timer added ahead of the one it is sleeping for. Latches and deadlines
 * replace fixed sleeps, and each TimerThread is scoped so it is destroyed before the test checks
 * its results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "shell/task_runner.h"

namespace quova {
namespace {

using Clock = TimerQueue::Clock;
using std::chrono::milliseconds;

TEST(WorkerPool, RunsEveryTaskOffTheCallingThreadAndSurvivesOneThatThrows) {
  WorkerPool pool(3);
  // 21 is the throwing task plus the 20 others. The throwing task counts down before it throws, so
  // wait returns only once every task has run, including those queued after the throw.
  std::latch done(21);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  pool.submit([&] {
    done.count_down();
    throw std::runtime_error("lost");
  });
  for (int i = 0; i < 20; ++i)
    pool.submit([&] {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      done.count_down();
    });
  done.wait();
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  // At most the pool's 3 threads take part; fewer is fine if one thread takes several tasks.
  EXPECT_LE(threads.size(), 3u);
}

TEST(TimerQueue, HandsOutDueTasksEarliestFirstAndTiesInOrderAdded) {
  TimerQueue queue;
  // A fixed point an hour past the clock's epoch keeps every time exact; take_due is handed times
  // and never reads the clock.
  const auto t0 = Clock::time_point{} + std::chrono::hours(1);
  std::vector<int> ran;
  queue.add(t0 + milliseconds(30), [&] { ran.push_back(30); });
  queue.add(t0 + milliseconds(10), [&] { ran.push_back(10); });
  // Two tasks share 20 ms, pushed as 201 then 202, so their order in the result shows ties come
  // out in the order they were added.
  queue.add(t0 + milliseconds(20), [&] { ran.push_back(201); });
  queue.add(t0 + milliseconds(20), [&] { ran.push_back(202); });
  queue.add(t0 + milliseconds(400), [&] { ran.push_back(400); });

  // At 9 ms nothing is due, since the earliest task is at 10 ms.
  EXPECT_TRUE(queue.take_due(t0 + milliseconds(9)).empty());
  // The cutoff is inclusive: the task at exactly 30 ms is handed out, sorted to 10, 201, 202, 30,
  // while the one at 400 ms stays queued.
  for (auto& task : queue.take_due(t0 + milliseconds(30))) task();
  EXPECT_EQ(ran, (std::vector<int>{10, 201, 202, 30}));
  EXPECT_EQ(queue.next_due(), t0 + milliseconds(400));
  for (auto& task : queue.take_due(t0 + milliseconds(400))) task();
  EXPECT_EQ(ran.back(), 400);
  EXPECT_TRUE(queue.empty());
  // Once the queue is empty, next_due holds no time at all.
  EXPECT_FALSE(queue.next_due());
}

TEST(TimerThread, RunsADueTaskOffTheCallingThread) {
  // One count for each timer, so the wait also proves the 1 ms timer ran.
  std::latch done(2);
  std::atomic<bool> on_timer_thread_only{true};
  {
    TimerThread timers;
    const auto caller = std::this_thread::get_id();
    timers.after(milliseconds(0), [&] {
      if (std::this_thread::get_id() == caller) on_timer_thread_only = false;
      done.count_down();
    });
    timers.after(milliseconds(1), [&] { done.count_down(); });
    done.wait();
  }
  // Checked after the scope closes, once the TimerThread is gone.
  EXPECT_TRUE(on_timer_thread_only);
}

TEST(TimerThread, ATaskThatWaitsHoldsUpNoOtherTimer) {
  std::promise<void> let_go;
  std::shared_future<void> released = let_go.get_future().share();
  std::latch first_waiting(1), second_ran(1);
  {
    TimerThread timers;
    // The first task blocks until let_go is set. If timers ran one after another on a single
    // thread, the second would never run and the loop below would run out its deadline.
    timers.after(milliseconds(0), [&] {
      first_waiting.count_down();
      released.wait();
    });
    first_waiting.wait();
    timers.after(milliseconds(1), [&] { second_ran.count_down(); });
    // Polled against a deadline: on a loaded machine the second may take a while, but it must come.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool ran = false;
    while (!(ran = second_ran.try_wait()) && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(2));
    EXPECT_TRUE(ran) << "the second timer ran while the first was still waiting";
    // Releases the first task so it can return before timers is destroyed at the closing brace.
    let_go.set_value();
  }
}

TEST(TimerThread, RunsTimersAddedBeforeOrBehindTheOneItSleepsFor) {
  std::latch soon_ran(1), later_ran(2);
  {
    TimerThread timers;
    // The 60 s timer is added first, so the clock thread sleeps for it. The 200 ms timer then
    // becomes the earliest, the 400 ms timer falls behind it, and the 1 ms timer jumps ahead of
    // all of them. later_ran needs both the 200 ms and the 400 ms timers to count down.
    timers.after(milliseconds(60'000), [] {});
    timers.after(milliseconds(200), [&] { later_ran.count_down(); });
    timers.after(milliseconds(400), [&] { later_ran.count_down(); });  // behind the one it sleeps for
    timers.after(milliseconds(1), [&] { soon_ran.count_down(); });     // before it
    // Bounded only so a broken clock thread fails rather than hangs.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!soon_ran.try_wait() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(2));
    EXPECT_TRUE(soon_ran.try_wait()) << "the clock thread kept sleeping for a later timer";
    while (!later_ran.try_wait() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(2));
    EXPECT_TRUE(later_ran.try_wait()) << "a timer added behind an earlier one never ran";
  }
}

}  // namespace
}  // namespace quova
