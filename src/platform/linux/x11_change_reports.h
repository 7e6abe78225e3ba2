#pragma once
// A thread that sleeps until the X server sends something on a connection (or
// it is woken), has what came taken in, and calls the listener when a value
// the connection keeps has changed. It makes no request of its own, so a
// program with nothing going on in the X server has this thread asleep.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quova {

class ChangeReports {
 public:
  // `take_changes` takes in what arrived on `x_socket` and tells whether a
  // value kept changed; it locks what it needs itself. Throws Error when the
  // thread cannot be set up.
  ChangeReports(int x_socket, std::function<bool()> take_changes);
  ~ChangeReports();  // ends the thread, after a call under way
  ChangeReports(const ChangeReports&) = delete;
  ChangeReports& operator=(const ChangeReports&) = delete;

  // Replaces the listener; an empty one ends the calls, returning once a call
  // under way has ended.
  void set_listener(std::function<void()> listener);
  // What came may already have been read off the socket by another use of the
  // connection: look at it now.
  void wake();

 private:
  void loop();
  // False when the thread is to end.
  bool wait();

  const int x_socket_;
  const int wake_fd_;
  std::function<bool()> take_changes_;
  std::atomic<bool> stopping_{false};
  std::mutex listener_mutex_;
  std::function<void()> listener_;
  std::thread thread_;
};

}  // namespace quova
