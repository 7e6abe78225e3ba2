/*
 * Builds the sample records and the helpers that the note command tests share. Commands go through
 * the fake shell the way the dashboard page would call them, while records go straight into the
 * store through the core. The shell's announcement queue is read, and emptied, by events and
 * announcements. put_open leaves that queue empty, so a test's later checks see only what its own
 * command announced.
 */
#include "note_commands_fixture.h"

#include "app/startup.h"
#include "desktops/desktop_registry.h"
#include "desktops/desktops.h"
#include "model/record_json.h"
#include "notes/note_windows.h"
#include "store/store.h"
#include "support/sample_records.h"

namespace quova::testing {

// Starts from the support note and fills in document content, plain text built from the id, and
// placement on every desktop, so two samples differ in text as well as in id.
Note sample_note(const std::string& id, double x, double y, std::int64_t created) {
  Note note = support::plain_note(id, created);
  note.content = "{\"type\":\"doc\"}";
  note.plain = "text of " + id;
  note.placement = Placement::All;
  note.x = x;
  note.y = y;
  return note;
}

Board sample_board(const std::string& id, double x, double y, std::int64_t sort) {
  Board board = support::plain_board(id, sort, 1000 + sort);
  board.placement = Placement::All;
  board.x = x;
  board.y = y;
  return board;
}

// Installing the command handlers on the test app is what lets invoke reach the note commands.
NoteCommandsTest::NoteCommandsTest() { install_handlers(t_.app); }

Json NoteCommandsTest::ok(const std::string& command, Json args) {
  auto reply = shell().invoke("dashboard", command, std::move(args));
  // A missing reply and an error reply both add a non-fatal failure and yield a null Json, so the
  // test keeps running.
  if (!reply) {
    ADD_FAILURE() << command << " was never answered";
    return nullptr;
  }
  if (!reply->ok) {
    ADD_FAILURE() << command << " failed: " << reply->body;
    return nullptr;
  }
  return Json::parse(reply->body);
}

std::string NoteCommandsTest::error(const std::string& command, Json args) {
  auto reply = shell().invoke("dashboard", command, std::move(args));
  // An unanswered call returns a marker text instead of failing here, so the caller's comparison
  // with the expected error fails and shows that marker.
  if (!reply) return "(never answered)";
  if (reply->ok) {
    ADD_FAILURE() << command << " succeeded: " << reply->body;
    return "";
  }
  return reply->body;
}

Note NoteCommandsTest::put(const Note& note) {
  save_note(core(), note);
  return note;
}

Note NoteCommandsTest::put_open(const Note& note) {
  save_note(core(), note);
  open_note_window(app(), note, "", false);
  // Draining runs the window work that opening queued, and taking the announcements then discards
  // whatever opening announced.
  shell().drain();
  shell().take_announcements();
  return note;
}

Board NoteCommandsTest::put(const Board& board) {
  save_board(core(), board);
  return board;
}

void NoteCommandsTest::put_link(const std::string& id, const std::string& board_id, const std::string& a,
                                const std::string& b) {
  // Links are stored with a fixed colour and time; only the id, the board and the two ends vary.
  save_link(core(), Link{id, board_id, a, b, "red", 1000});
}

std::optional<Note> NoteCommandsTest::stored(const std::string& id) { return get_note_row(core(), id); }

std::vector<std::string> NoteCommandsTest::link_ids() {
  std::vector<std::string> ids;
  for (const Link& link : query_all_links(core())) ids.push_back(link.id);
  return ids;
}

void NoteCommandsTest::exec(const std::string& sql) {
  core().with_db([&](Connection& conn) { conn.execute_batch(sql); });
}

// Steps once and reads the integer in column 0, so the query should return a single row holding a
// count.
std::int64_t NoteCommandsTest::count(const std::string& sql) {
  return core().with_db([&](Connection& conn) {
    Statement stmt = conn.prepare(sql);
    stmt.step();
    return stmt.integer(0);
  });
}

// Each call empties the shell's queue, so two calls in a row never report the same announcement
// twice.
std::vector<std::string> NoteCommandsTest::events() {
  std::vector<std::string> names;
  for (const auto& a : shell().take_announcements()) names.push_back(a.event);
  return names;
}

std::vector<DesktopKey> NoteCommandsTest::two_desktops(std::size_t current) {
  registry().set_desktops({"Work", "Play"}, current);
  std::vector<DesktopKey> keys;
  for (const auto& entry : read_desktop_list(registry())) keys.push_back(entry.key);
  return keys;
}

// Lists two desktops, then overwrites the current-desktop value with the id for index 7, which is
// none of the two listed.
void NoteCommandsTest::desktops_without_a_current_one() {
  registry().set_desktops({"Work", "Play"}, 0);
  DesktopId elsewhere = desktop_id_for_index(7);
  registry().set_binary(std::string(kVirtualDesktopsKey), std::string(kCurrentDesktopValue),
                        {elsewhere.begin(), elsewhere.end()});
}

bool NoteCommandsTest::has_window(const std::string& note_id) {
  return shell().has_window(note_label(note_id));
}

std::optional<FakeWindow> NoteCommandsTest::window_of(const std::string& note_id) {
  return shell().window(note_label(note_id));
}

// A label counts as revealed when it is in the core UI state's revealed set.
bool NoteCommandsTest::revealed(const std::string& label) {
  return core().with_ui([&](UiState& ui) { return ui.revealed.count(label) > 0; });
}

void NoteCommandsTest::open_window(const std::string& label) {
  WindowOptions options;
  options.label = label;
  shell().create_window(options);
}

// Creates a trigger named after the statement kind that aborts every such statement on notes with
// the text 'disk is full'.
void NoteCommandsTest::refuse(const std::string& what) {
  exec("CREATE TRIGGER refuse_" + what + " BEFORE " + what +
       " ON notes BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
}

}  // namespace quova::testing
