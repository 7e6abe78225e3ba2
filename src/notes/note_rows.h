#pragma once
// Several rows changed as one unit by the note commands (a note and its links,
// every trashed note and theirs): one write transaction under the database lock.

#include <type_traits>

#include "core/core.h"
#include "store/sqlite.h"

namespace quova {

// Runs `work` in one write transaction under the database lock; it is rolled
// back when `work` throws.
template <class F>
decltype(auto) in_write_transaction(Core& core, F&& work) {
  return core.with_db([&](Connection& conn) -> decltype(auto) {
    Transaction tx(conn, "BEGIN IMMEDIATE");
    if constexpr (std::is_void_v<decltype(work(conn))>) {
      work(conn);
      tx.commit();
    } else {
      auto result = work(conn);
      tx.commit();
      return result;
    }
  });
}

}  // namespace quova
