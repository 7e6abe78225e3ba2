#include "windows/sync_windows.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/announce.h"
#include "windows/layers.h"
#include "windows/desktop_windows.h"
#include "windows/peek.h"
#include "store/statements.h"
#include "store/store.h"

namespace quova {

namespace {

// What one switch knows: the desktops, the windows waiting for theirs, the
// records behind the open windows, and which of those windows the screen
// showed when the switch was seen.
struct SyncView {
  std::vector<DesktopEntry> desktops;
  std::set<std::string> pending;
  std::map<std::string, Note> notes;    // live notes by id
  std::map<std::string, Board> boards;  // boards by id
  std::uint64_t current_token = 0;
  std::set<std::string> on_screen;  // labels of windows with a native handle that the screen shows
};

// One window's record: its placement and desktop key are all the table looks at.
struct Subject {
  std::string label;
  Placement placement;
  std::optional<DesktopKey>& desktop;
};

template <class F>
auto or_empty(F&& read) -> decltype(read()) {
  try {
    return read();
  } catch (...) {
    return {};  // the windows of this kind are left alone for this switch
  }
}

// Main thread: only it may ask the windows whether they are on the screen.
std::set<std::string> windows_on_screen(App& app) {
  std::set<std::string> shown;
  for (const auto& label : note_and_board_windows(app)) {
    auto handle = app.shell().native_handle(label);
    if (handle && app.platform().windows.is_visible(*handle)) shown.insert(label);
  }
  return shown;
}

// Only the records behind the open windows, one by one: a library of years
// must not make each switch read, and let go of, every note it holds.
std::map<std::string, Note> live_notes_with_ids(Core& core, const std::vector<std::string>& ids) {
  return core.with_db([&](Connection& conn) {
    std::map<std::string, Note> notes;
    for (const auto& id : ids)
      if (auto note = read_note_in(conn, id); note && !note->deletedAt) notes.emplace(id, std::move(*note));
    return notes;
  });
}

std::map<std::string, Board> boards_with_ids(Core& core, const std::vector<std::string>& ids) {
  return core.with_db([&](Connection& conn) {
    std::map<std::string, Board> boards;
    for (const auto& id : ids)
      if (auto board = read_board_in(conn, id)) boards.emplace(id, std::move(*board));
    return boards;
  });
}

SyncView read_view(App& app, std::set<std::string> on_screen) {
  SyncView view;
  view.on_screen = std::move(on_screen);
  view.desktops = read_desktop_list(app.platform().registry);
  view.pending = app.core().with_ui([](UiState& ui) {
    std::set<std::string> labels;
    for (const auto& [label, token] : ui.pending_desktop) labels.insert(label);
    return labels;
  });
  std::vector<std::string> note_ids, board_ids;
  for (const auto& label : note_and_board_windows(app)) {
    if (label.starts_with("note-")) note_ids.push_back(label.substr(5));
    else board_ids.push_back(label.substr(6));
  }
  view.notes = or_empty([&] { return live_notes_with_ids(app.core(), note_ids); });
  view.boards = or_empty([&] { return boards_with_ids(app.core(), board_ids); });
  return view;
}

// Only the desktop column: the rest of the copy read at the start of the switch
// may be older than the row.
void store_desktop_key(App& app, const std::string& label, const DesktopKey& key) {
  const bool note = label.starts_with("note-");
  const std::string id = label.substr(note ? 5 : 6);
  const std::string text = to_compact(desktop_key_to_json(key));
  try {
    app.core().with_db([&](Connection& conn) {
      Statement stmt = prepare_checked(conn,
                                       note ? "UPDATE notes SET desktop = ?2 WHERE id = ?1"
                                            : "UPDATE boards SET desktop = ?2 WHERE id = ?1",
                                       2);
      stmt.bind(1, id);
      stmt.bind(2, text);
      stmt.run();
    });
  } catch (...) {
    // The next switch repairs it.
  }
}

// The desktop the window is showing on: its own when the layers hold one for
// it, else the current one.
std::uint64_t showing_token(App& app, const std::string& label, std::uint64_t handle, std::uint64_t current) {
  auto entry = app.layers().entry(handle);
  if (entry && entry->label == label && entry->token != 0) return entry->token;
  return current;
}

const DesktopEntry* entry_with_token(const std::vector<DesktopEntry>& list, std::uint64_t token) {
  auto it = std::find_if(list.begin(), list.end(), [&](const DesktopEntry& e) { return e.token == token; });
  return it == list.end() ? nullptr : &*it;
}

enum class Action { None, Reapply };

Action decide(App& app, const SyncView& view, Subject& s) {
  if (s.desktop && s.desktop->kind == "fullscreen") {
    if (auto entry = match_desktop(*s.desktop, view.desktops)) {
      s.desktop = entry->key;
      store_desktop_key(app, s.label, entry->key);
      return Action::Reapply;
    }
  }
  if (view.pending.count(s.label)) return Action::Reapply;
  auto handle = app.shell().native_handle(s.label);
  if (!handle || !view.on_screen.count(s.label)) return Action::Reapply;
  if (s.placement != Placement::Desktop || !s.desktop) return Action::None;
  auto stored = match_desktop(*s.desktop, view.desktops);
  if (!stored) return Action::None;
  const std::uint64_t showing = showing_token(app, s.label, *handle, view.current_token);
  if (showing == stored->token) return Action::None;
  if (const DesktopEntry* actual = entry_with_token(view.desktops, showing)) {
    s.desktop = actual->key;
    store_desktop_key(app, s.label, actual->key);
  }
  return Action::None;
}

// Notes and boards alike are applied again from their stored row, which
// already holds any key repaired above.
template <class Record>
void sync_window(App& app, const SyncView& view, const std::string& label, Record record) {
  Subject subject{label, record.placement, record.desktop};
  if (decide(app, view, subject) == Action::Reapply) open_window_for_label(app, label);
}

// Off the main thread: everything here may wait for the database, and every
// window change is posted to the main thread by the functions it calls.
void sync_from_records(App& app, std::uint64_t token, std::set<std::string> on_screen) {
  end_peek(app);
  end_all_reveals(app);
  SyncView view = read_view(app, std::move(on_screen));
  // The desktop changed again while the records were read: the sync of that
  // switch, with what the screen showed then, does the work.
  if (cached_current_token(app) != token) return;
  view.current_token = token;
  for (const auto& label : note_and_board_windows(app)) {
    if (label.size() < 5) continue;
    if (label.starts_with("note-")) {
      if (auto it = view.notes.find(label.substr(5)); it != view.notes.end())
        sync_window(app, view, label, it->second);
    } else if (label.starts_with("board-")) {
      if (auto it = view.boards.find(label.substr(6)); it != view.boards.end())
        sync_window(app, view, label, it->second);
    }
  }
  emit_data_changed(app);
}

}  // namespace

void sync_windows(App& app) {
  const std::uint64_t token = cached_current_token(app);
  auto on_screen = windows_on_screen(app);
  try {
    app.shell().run_async([&app, token, on_screen = std::move(on_screen)]() mutable {
      try {
        sync_from_records(app, token, std::move(on_screen));
      } catch (...) {
        // The next switch syncs again.
      }
    });
  } catch (...) {
    // No worker to run it: the next switch syncs again.
  }
}

}  // namespace quova
