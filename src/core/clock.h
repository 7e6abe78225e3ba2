#pragma once
#include <cstdint>

namespace quova {

// Whole milliseconds since 1970-01-01 UTC from the precise wall clock;
// a clock set before 1970 gives 0.
std::int64_t now_ms();

}  // namespace quova
