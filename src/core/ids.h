#pragma once
#include <string>

namespace quova {

// A random version-4 UUID in its lower-case hyphenated text form (36 chars).
// Stops the process when the system random source fails: there is no fallback.
std::string new_id();

// `n` bytes from the system random source; stops the process on failure.
std::string random_bytes(std::size_t n);

}  // namespace quova
