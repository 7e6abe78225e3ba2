/*
 * Counts each distinct press once, keeping the last 64 by time and key code in a ring, so a press
 * seen again is not counted twice.
 */
#include "shell/key_tally.h"

#include <algorithm>

namespace quova {

void KeyTally::press(std::uint32_t time, std::uint16_t keycode) {
  const Press press{time, keycode};
  const auto end = recent_.begin() + static_cast<std::ptrdiff_t>(filled_);
  if (std::find(recent_.begin(), end, press) != end) return;
  recent_[next_] = press;
  next_ = (next_ + 1) % kRemembered;
  filled_ = std::min(filled_ + 1, kRemembered);
  ++handed_;
}

void KeyTally::restart() { *this = KeyTally{}; }

}  // namespace quova
