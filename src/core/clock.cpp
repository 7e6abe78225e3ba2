/*
 * Reads the wall clock in whole milliseconds, clamping pre-epoch times to 0.
 */
#include "core/clock.h"

#include <chrono>

namespace quova {

std::int64_t now_ms() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace quova
