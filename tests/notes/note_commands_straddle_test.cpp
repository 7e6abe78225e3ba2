// A change that lands while a command is between reading a note and writing it
// back (a trash, a hide or a purge from another command) must survive the
// command. The other change comes from a second connection to the file, made
// the moment the command first reads the note; when the command holds the
// note for its whole change, that connection is turned away at once and
// makes its change right after the command instead.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "note_commands_fixture.h"
#include "store/database.h"

namespace quova::testing {
namespace {

struct Straddle {
  const char* name;
  const char* command;
  Json args;
  const char* meanwhile;  // "trash", "hide" or "purge"
};

std::string meanwhile_sql(const std::string& what) {
  if (what == "trash") return "UPDATE notes SET deleted_at = 777 WHERE id = 'n1'";
  if (what == "hide") return "UPDATE notes SET hidden = 1 WHERE id = 'n1'";
  return "DELETE FROM notes WHERE id = 'n1'";
}

// Runs `sql` on `other` the first time the watched connection has read a note
// by its id (the row is in hand, the write has not happened yet).
struct Interloper {
  Connection* other;
  std::string sql;
  bool fired = false;
  bool landed = false;
  int refused_code = 0;

  static int on_row(unsigned, void* self, void* stmt, void*) {
    auto* me = static_cast<Interloper*>(self);
    const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (me->fired || !text || !std::strstr(text, "FROM notes WHERE id = ?1")) return 0;
    me->fired = true;
    try {
      me->other->execute_batch(me->sql);
      me->landed = true;
    } catch (const SqliteError& e) {
      me->refused_code = e.code() & 0xff;
    }
    return 0;
  }
};

class StraddleTest : public NoteCommandsTest {};

TEST_F(StraddleTest, AChangeMadeMeanwhileIsNeverUndone) {
  const auto keys = two_desktops(0);
  const Straddle rows[] = {
      {"an edit around a trash", "update_note", {{"id", "n1"}, {"patch", {{"content", "x"}}}}, "trash"},
      {"an edit around a purge", "update_note", {{"id", "n1"}, {"patch", {{"shape", "wide"}}}}, "purge"},
      {"a scale around a trash", "set_note_scale", {{"id", "n1"}, {"scale", 2}}, "trash"},
      {"a fold around a trash", "set_note_collapsed", {{"id", "n1"}, {"collapsed", true}}, "trash"},
      {"a hide around a trash", "hide_note", {{"id", "n1"}}, "trash"},
      {"a trash around a hide", "trash_note", {{"id", "n1"}}, "hide"},
      {"a show around a trash", "show_note", {{"id", "n1"}, {"here", true}}, "trash"},
      {"every desktop around a trash", "set_note_everywhere", {{"id", "n1"}, {"everywhere", false}}, "trash"},
      {"a move around a trash",
       "move_note_to_desktop",
       {{"id", "n1"}, {"desktop", desktop_key_to_json(keys[1])}},
       "trash"},
      {"a restore around a purge", "restore_note", {{"id", "n1"}}, "purge"},
      {"a show around a purge", "show_note", {{"id", "n1"}, {"here", false}}, "purge"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    exec("DELETE FROM notes");
    Note note = sample_note("n1");
    if (std::string(row.command) == "restore_note") note.deletedAt = 5;
    put(note);

    Connection other = open_database(db_path());
    sqlite3_busy_timeout(other.get(), 0);
    Interloper interloper{&other, meanwhile_sql(row.meanwhile)};
    core().with_db([&](Connection& conn) {
      sqlite3_trace_v2(conn.get(), SQLITE_TRACE_ROW, &Interloper::on_row, &interloper);
    });
    auto reply = shell().invoke("dashboard", row.command, row.args);
    core().with_db([&](Connection& conn) { sqlite3_trace_v2(conn.get(), 0, nullptr, nullptr); });

    ASSERT_TRUE(interloper.fired);
    if (!interloper.landed) {
      EXPECT_EQ(interloper.refused_code, SQLITE_BUSY);
      other.execute_batch(interloper.sql);  // its turn comes after the command
    }
    ASSERT_TRUE(reply);
    if (!reply->ok) {
      EXPECT_EQ(reply->body, "note n1 not found");
    }

    std::optional<Note> after = stored("n1");
    const std::string what = row.meanwhile;
    if (what == "purge") {
      EXPECT_FALSE(after) << "the purged note came back";
    } else {
      ASSERT_TRUE(after);
      if (what == "trash") {
        EXPECT_EQ(after->deletedAt, 777) << "the trash was undone";
      } else {
        EXPECT_TRUE(after->hidden) << "the hide was undone";
      }
    }
    shell().advance(std::chrono::milliseconds(1000));
    shell().take_announcements();
  }
}

}  // namespace
}  // namespace quova::testing
