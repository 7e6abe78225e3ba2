/*
 * Maps window labels to margins behind one mutex, so any thread may record, drop or look up a
 * window's margin.
 */
#include "windows/window_margins.h"

namespace quova {

void WindowMargins::remember(std::string_view label, double margin) {
  std::lock_guard lock(mutex_);
  // A label that is remembered again takes the newer margin.
  margins_.insert_or_assign(std::string(label), margin);
}

void WindowMargins::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  // Forgetting a label that was never remembered does nothing.
  if (auto it = margins_.find(label); it != margins_.end()) margins_.erase(it);
}

std::optional<double> WindowMargins::find(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = margins_.find(label);
  if (it == margins_.end()) return std::nullopt;
  return it->second;
}

}  // namespace quova
