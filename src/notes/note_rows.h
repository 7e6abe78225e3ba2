#pragma once
// Row-level steps for the note commands that must change several rows, or read
// one row and decide from another, as one unit: they run on a connection whose
// lock the caller holds, inside a transaction the caller owns.

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "core/core.h"
#include "model/records.h"
#include "store/sqlite.h"
#include "store/store.h"

namespace quova {

// Writes every column but id and created_at of an existing row; a row that is
// gone fails with "note {} not found" and nothing is inserted.
void update_note_in(Connection& conn, const Note& note);

// Reads the note, lets `change` edit it (it may read or write other rows on the
// same connection, e.g. the note's board or links), and writes it back, all in
// one write transaction under the database lock. Nothing is written when
// `change` throws. Returns the note as written.
Note change_note(Core& core, const std::string& id, const std::function<void(Connection&, Note&)>& change);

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
