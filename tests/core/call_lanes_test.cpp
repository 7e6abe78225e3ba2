// Calls of one lane run one after another in the order they came, whatever
// order the threads that run them would pick.

#include "core/call_lanes.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quova {
namespace {

// A pool that runs the newest task it holds first, one at a time, when told.
struct NewestFirstPool {
  std::deque<CallLanes::Task> tasks;
  void submit(CallLanes::Task task) { tasks.push_front(std::move(task)); }
  bool run_one() {
    if (tasks.empty()) return false;
    auto task = std::move(tasks.front());
    tasks.pop_front();
    task();
    return true;
  }
  void run_all() {
    while (run_one()) {
    }
  }
};

TEST(CallLanes, ALanesTasksRunInTheOrderTheyCameOthersAsThePoolPicks) {
  NewestFirstPool pool;
  CallLanes lanes([&](CallLanes::Task task) { pool.submit(std::move(task)); });
  std::vector<std::string> ran;
  for (const char* name : {"a1", "a2", "a3"}) lanes.run("a", [&, name] { ran.emplace_back(name); });
  lanes.run("b", [&] { ran.emplace_back("b1"); });
  lanes.run("b", [&] { ran.emplace_back("b2"); });
  // Only the first of each lane is with the pool; the rest wait their turn.
  EXPECT_EQ(pool.tasks.size(), 2u);
  pool.run_all();
  EXPECT_EQ(ran, (std::vector<std::string>{"b1", "b2", "a1", "a2", "a3"}));

  // An idle lane starts at once again, and a task that throws does not stop it.
  ran.clear();
  lanes.run("a", [] { throw std::runtime_error("boom"); });
  lanes.run("a", [&] { ran.emplace_back("after the throw"); });
  pool.run_all();
  EXPECT_EQ(ran, std::vector<std::string>{"after the throw"});
}

TEST(CallLanes, ATaskGivenWhileItsLaneRunsWaitsForTheRunningOne) {
  NewestFirstPool pool;
  CallLanes lanes([&](CallLanes::Task task) { pool.submit(std::move(task)); });
  std::vector<std::string> ran;
  lanes.run("a", [&] {
    ran.emplace_back("first");
    lanes.run("a", [&] { ran.emplace_back("second"); });
    EXPECT_TRUE(pool.tasks.empty());  // not handed out while the first runs
  });
  pool.run_all();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace quova
