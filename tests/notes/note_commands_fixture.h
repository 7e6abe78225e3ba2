#pragma once
// A program on fakes with its dispatcher installed, and small helpers to put
// notes, boards and links in its store and to call commands as a page would.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/record_json.h"
#include "model/records.h"
#include "support/test_app.h"

namespace quova::testing {

// A loose square note of scale 1 at (x, y) on every desktop, created at `created`.
Note sample_note(const std::string& id, double x = 100, double y = 100, std::int64_t created = 1000);
// An unfolded 640 x 440 board of zoom 1 at (x, y) on every desktop.
Board sample_board(const std::string& id, double x = 100, double y = 100, std::int64_t sort = 1);

// A command's result read as the note it answers with.
inline Note note_of(const Json& json) { return note_from_value(json); }

class NoteCommandsTest : public ::testing::Test {
 protected:
  NoteCommandsTest();

  FakeShell& shell() { return t_.shell; }
  FakeRegistry& registry() { return t_.registry; }
  FakeScreen& screen() { return t_.screen; }
  FakeWindowSystem& windows() { return t_.windows; }
  App& app() { return t_.app; }
  Core& core() { return t_.core(); }
  const std::filesystem::path db_path() const { return t_.db_path(); }

  // Calls the command as the dashboard would and returns the parsed result;
  // a failed call fails the test.
  Json ok(const std::string& command, Json args = nullptr);
  // Calls the command and returns its error text; a call that succeeds fails the test.
  std::string error(const std::string& command, Json args = nullptr);

  Note put(const Note& note);
  // Stores a loose note and opens its window; forgets what was announced so far.
  Note put_open(const Note& note);
  Board put(const Board& board);
  void put_link(const std::string& id, const std::string& board_id, const std::string& a,
                const std::string& b);
  std::optional<Note> stored(const std::string& id);
  std::vector<std::string> link_ids();

  void exec(const std::string& sql);
  std::int64_t count(const std::string& sql);

  // Event names announced since the last call, in order.
  std::vector<std::string> events();
  // The announcements themselves, since the last call.
  std::vector<Announcement> announcements() { return shell().take_announcements(); }

  // Two named desktops, the first current; returns their keys as listed.
  std::vector<DesktopKey> two_desktops(std::size_t current = 0);
  // A desktop list whose current desktop is not among the listed ones.
  void desktops_without_a_current_one();

  // The note's window is open (a shell window labelled "note-" + id).
  bool has_window(const std::string& note_id);
  std::optional<FakeWindow> window_of(const std::string& note_id);
  bool revealed(const std::string& label);
  // Opens a bare window with this label, as if it had been opened earlier.
  void open_window(const std::string& label);

  // Makes SQL statements against the notes table fail from now on, by a trigger.
  void refuse(const std::string& what);  // "DELETE" or "UPDATE"

 private:
  support::TestApp t_;
};

}  // namespace quova::testing
