#pragma once
// The schema steps: step k takes a file from user_version k - 1 to k.

#include <cstdint>
#include <string_view>

namespace quova {

// The statements of step k (1 to kSchemaVersion), separated by semicolons.
std::string_view migration_step(std::int64_t k);

// The indexes the lists read through, each made only when missing.
std::string_view list_indexes();

}  // namespace quova
