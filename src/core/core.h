#pragma once
// The one shared state object: the database connection and the small window
// state, each behind its own plain mutex. No code holds both locks at once, and
// neither is held across a window call, an announcement or a wait.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace quova {

struct UiState {
  std::vector<std::string> peeked;                          // floated by a peek
  std::map<std::string, std::uint64_t> pending_desktop;     // label -> desktop token
  std::set<std::string> revealed;                           // floated for a while
  std::map<std::string, std::uint64_t> move_generation;     // label -> moves seen
  std::set<std::string> places_unsaved;                     // moved, place not written yet
  std::set<std::string> dragging;                           // being dragged
  std::map<std::string, std::uint64_t> fold_generation;     // label -> newest size animation
  std::map<std::string, double> strip_widths;               // board id -> folded strip width its page needs
};

class Core {
 public:
  explicit Core(Connection db) : db_(std::move(db)) {}
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Runs f(Connection&) under the database lock.
  template <class F>
  decltype(auto) with_db(F&& f) {
    std::lock_guard lock(db_mutex_);
    return std::forward<F>(f)(db_);
  }

  // Runs f(UiState&) under the window-state lock.
  template <class F>
  decltype(auto) with_ui(F&& f) {
    std::lock_guard lock(ui_mutex_);
    return std::forward<F>(f)(ui_);
  }

 private:
  std::mutex db_mutex_;
  Connection db_;
  std::mutex ui_mutex_;
  UiState ui_;
};

}  // namespace quova
