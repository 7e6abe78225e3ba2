#pragma once
// The text a failure carries, for tests that compare it whole.

#include <functional>
#include <string>

#include "core/error.h"

namespace quova::support {

// The error text `f` throws, or "(no error)" when it returns.
inline std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return error_text(e);
  }
  return "(no error)";
}

}  // namespace quova::support
