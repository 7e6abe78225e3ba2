// Read-change-write of one record: a change that lands between an edit's read
// and its write must survive the edit.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/error.h"
#include "store/database.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support/error_of.h"

namespace quova::testing {
namespace {

using Modify = StoreTest;
using support::error_of;

TEST_F(Modify, WritesTheChangeAndReturnsTheRecordAsStored) {
  save_note(core(), sample_note("n1", 100));
  Note written = modify_note(core(), "n1", [](Note& n) {
    n.content = "edited";
    n.layer = Layer::Top;
    n.hidden = true;
    n.updatedAt = 5000;
    n.id = "someone-else";  // neither the id nor the creation time can be changed
    n.createdAt = 1;
  });
  EXPECT_EQ(written.id, "n1");
  EXPECT_EQ(written.createdAt, 100);
  EXPECT_EQ(written.content, "edited");
  EXPECT_EQ(load_note(core(), "n1"), written);
  EXPECT_EQ(int_of("SELECT count(*) FROM notes"), 1);

  save_board(core(), sample_board("b1", 1, 100));
  Board board = modify_board(core(), "b1", [](Board& b) {
    b.name = "Renamed";
    b.zoom = 1.5;
  });
  EXPECT_EQ(load_board(core(), "b1"), board);
  EXPECT_EQ(board.name, "Renamed");
}

TEST_F(Modify, ARecordThatIsGoneFailsAndNothingIsInserted) {
  save_note(core(), sample_note("n1"));
  exec("DELETE FROM notes WHERE id = 'n1'");  // purged meanwhile
  bool called = false;
  EXPECT_EQ(error_of([&] { modify_note(core(), "n1", [&](Note&) { called = true; }); }), "note n1 not found");
  EXPECT_EQ(error_of([&] { modify_board(core(), "b9", [&](Board&) { called = true; }); }),
            "board b9 not found");
  EXPECT_FALSE(called);
  EXPECT_EQ(int_of("SELECT count(*) FROM notes"), 0);
  EXPECT_EQ(int_of("SELECT count(*) FROM boards"), 0);
  EXPECT_FALSE(in_transaction());
}

TEST_F(Modify, AChangeThatThrowsWritesNothing) {
  Note before = sample_note("n1");
  save_note(core(), before);
  EXPECT_EQ(error_of([&] {
              modify_note(core(), "n1", [](Note& n) {
                n.content = "half done";
                throw Error("cannot apply");
              });
            }),
            "cannot apply");
  EXPECT_EQ(load_note(core(), "n1"), before);
  EXPECT_FALSE(in_transaction());
}

// Another writer trashes the note while the edit is between its read and its
// write. The other writer is a second connection to the file, as any statement
// outside the edit would be; it does not wait, and retries once the edit is done
// when it was turned away.
struct Interleaving {
  const char* name;
  // Reads note n1, calls `meanwhile`, writes the edit; returns nothing.
  void (*edit)(Core& core, const std::function<void()>& meanwhile);
  bool trash_survives;
};

void edit_by_load_and_save(Core& core, const std::function<void()>& meanwhile) {
  Note note = load_note(core, "n1");
  meanwhile();
  note.content = "edited";
  save_note(core, note);
}

void edit_by_modify(Core& core, const std::function<void()>& meanwhile) {
  modify_note(core, "n1", [&](Note& note) {
    meanwhile();
    note.content = "edited";
  });
}

const Interleaving kInterleavings[] = {
    // Separate read and write: the stale whole-record save puts the note back.
    {"load then save", edit_by_load_and_save, false},
    {"modify_note", edit_by_modify, true},
};

TEST_F(Modify, ATrashBetweenAnEditsReadAndWriteIsKept) {
  for (const auto& c : kInterleavings) {
    SCOPED_TRACE(c.name);
    save_note(core(), sample_note("n1"));
    Connection other = open_database(db_path());
    sqlite3_busy_timeout(other.get(), 0);
    const char* trash = "UPDATE notes SET deleted_at = 777 WHERE id = 'n1'";
    bool trashed = false;
    c.edit(core(), [&] {
      try {
        other.execute_batch(trash);
        trashed = true;
      } catch (const SqliteError& e) {
        EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY) << e.what();
      }
    });
    if (!trashed) other.execute_batch(trash);

    Note after = load_note(core(), "n1");
    EXPECT_EQ(after.content, "edited");
    EXPECT_EQ(after.deletedAt.has_value(), c.trash_survives);
  }
}

TEST_F(Modify, ConcurrentChangesAllLand) {
  save_note(core(), sample_note("n1"));
  exec("UPDATE notes SET x = 0");
  constexpr int kThreads = 4;
  constexpr int kEach = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) modify_note(core(), "n1", [](Note& n) { n.x += 1; });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(load_note(core(), "n1").x, kThreads * kEach);
}

}  // namespace
}  // namespace quova::testing
