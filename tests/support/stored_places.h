#pragma once
// What no stored place may ever be: one infinite place, size, scale or zoom
// would refuse every backup from then on.

#include <cstdint>
#include <string>

#include "core/core.h"
#include "store/sqlite.h"

namespace quova::support {

// Notes and boards whose place, size, scale or zoom is stored as infinity.
inline std::int64_t rows_with_infinite_places(Core& core) {
  const std::string infinite = " > 1.7976931348623157e308";
  const std::string sql = "SELECT (SELECT COUNT(*) FROM notes WHERE abs(x)" + infinite + " OR abs(y)" + infinite +
                          " OR abs(scale)" + infinite + ") + (SELECT COUNT(*) FROM boards WHERE abs(x)" + infinite +
                          " OR abs(y)" + infinite + " OR abs(w)" + infinite + " OR abs(h)" + infinite +
                          " OR abs(zoom)" + infinite + ")";
  return core.with_db([&](Connection& conn) {
    Statement stmt = conn.prepare(sql);
    stmt.step();
    return stmt.integer(0);
  });
}

}  // namespace quova::support
