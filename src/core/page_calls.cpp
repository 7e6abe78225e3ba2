/*
 * Counts running calls as multiset entries keyed by caller label. track inserts one and returns a
 * handle whose deleter erases exactly that entry and wakes waiters. wait_settled sleeps until no
 * remaining entry matches its test.
 */
#include "core/page_calls.h"

#include <algorithm>

namespace quova {

std::shared_ptr<void> PageCalls::track(const std::string& caller) {
  std::multiset<std::string>::iterator call;
  {
    std::lock_guard lock(mutex_);
    call = running_.insert(caller);
  }
  // The deleter runs even though the stored pointer is null. The multiset iterator it holds stays
  // valid, since erasing other entries does not invalidate it.
  return std::shared_ptr<void>(nullptr, [this, call](void*) { finish(call); });
}

void PageCalls::finish(std::multiset<std::string>::iterator call) {
  {
    std::lock_guard lock(mutex_);
    running_.erase(call);
  }
  settled_.notify_all();
}

bool PageCalls::wait_settled(const std::function<bool(std::string_view)>& from,
                             std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The test is rechecked under the lock on every wake, so calls of other labels finishing do not
  // end the wait.
  return settled_.wait_for(lock, timeout, [&] { return std::none_of(running_.begin(), running_.end(), from); });
}

}  // namespace quova
