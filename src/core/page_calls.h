#pragma once
// Asynchronous page calls that were accepted and have not finished, by the
// label of the window that made them. A restore closes the note and board
// windows and then waits here until what they had already sent has settled, so
// a save queued before the close cannot land over the restored data.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace quova {

class PageCalls {
 public:
  // Counts one call from `caller` until the returned handle is destroyed.
  std::shared_ptr<void> track(const std::string& caller);

  // Waits until no call from a label that `from` accepts is running; false when
  // `timeout` passed first.
  bool wait_settled(const std::function<bool(std::string_view)>& from, std::chrono::milliseconds timeout);

 private:
  void finish(std::multiset<std::string>::iterator call);

  std::mutex mutex_;
  std::condition_variable settled_;
  std::multiset<std::string> running_;
};

}  // namespace quova
