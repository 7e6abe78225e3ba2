// How SQLite runs the reads behind the dashboard's lists: each walks the index
// kept in its order and never sorts the notes, so the time of a list follows
// what it returns (a search stops at its limit) rather than the whole table.

#include <gtest/gtest.h>

#include <string>

#include "store/statements.h"
#include "store_fixture.h"

namespace quova::testing {
namespace {

class ListPlans : public StoreTest {
 protected:
  // The plan's steps, one per line.
  std::string plan_of(const std::string& sql) {
    return core().with_db([&](Connection& conn) {
      Statement stmt = conn.prepare("EXPLAIN QUERY PLAN " + sql);
      std::string plan;
      while (stmt.step()) plan += stmt.text(3) + "\n";
      return plan;
    });
  }
};

TEST_F(ListPlans, EachListWalksItsOwnIndexWithoutSortingTheNotes) {
  const struct {
    const char* what;
    std::string sql;
    const char* step;
  } lists[] = {
      {"live notes", note_list_sql(NoteFilter::Live), "SCAN notes USING INDEX notes_live_created\n"},
      {"trash", note_list_sql(NoteFilter::Trash), "SEARCH notes USING INDEX notes_trashed (deleted_at>?)\n"},
      // Only notes that tie on the time are put in order among themselves.
      {"search", kFindLiveNotesSql,
       "SCAN notes USING INDEX notes_live_updated\nUSE TEMP B-TREE FOR RIGHT PART OF ORDER BY\n"},
      {"board counts", kCountShownBoardNotesSql, "SEARCH notes USING INDEX notes_board (board_id>?)\n"},
  };
  for (const auto& list : lists) EXPECT_EQ(plan_of(list.sql), list.step) << list.what;
}

}  // namespace
}  // namespace quova::testing
