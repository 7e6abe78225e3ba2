#include "notes/note_places.h"

#include <algorithm>
#include <map>
#include <variant>

#include "boards/board_geometry.h"
#include "boards/board_links.h"
#include "core/announce.h"
#include "core/clock.h"
#include "desktops/desktops.h"
#include "model/json_text.h"
#include "windows/layers.h"
#include "notes/note_leaving.h"
#include "notes/note_spots.h"
#include "notes/note_windows.h"
#include "store/store.h"

namespace quova {

namespace {

struct Where {
  std::string status;
  std::string location;
};

Where where_note_is(const Note& note, const std::map<std::string, Board>& boards,
                    const std::vector<DesktopEntry>& desktops, bool several) {
  if (note.hidden) return {"hidden", "Off the desktop"};
  if (note.boardId) {
    if (auto it = boards.find(*note.boardId); it != boards.end()) {
      return {"board", it->second.emoji + " " + it->second.name};
    }
  }
  WindowDesktop desktop = note_desktop(note, desktops);
  if (std::holds_alternative<Everywhere>(desktop)) return {"everywhere", "Every desktop"};
  if (auto* entry = std::get_if<DesktopEntry>(&desktop)) {
    return {entry->active ? "here" : "elsewhere", desktop_label(*entry, several)};
  }
  return {"missing", "Its desktop is gone"};
}

// What a listed note's status and location are worked out from: the desktops
// and boards as they are now, read once for the whole list.
class NotePlaces {
 public:
  explicit NotePlaces(App& app)
      : desktops_(read_desktop_list(app.platform().registry)), several_(spans_several_displays(desktops_)) {
    for (Board& board : query_boards(app.core())) boards_.emplace(board.id, std::move(board));
  }
  Where of(const Note& note) const { return where_note_is(note, boards_, desktops_, several_); }

 private:
  std::vector<DesktopEntry> desktops_;
  bool several_;
  std::map<std::string, Board> boards_;
};

// The window that shows the note on this desktop: its own when loose, its
// board's when pinned; none when that window belongs elsewhere or the note is
// off the desktop.
std::optional<std::string> window_showing(App& app, const Note& note) {
  if (note.hidden) return std::nullopt;
  const auto desktops = read_desktop_list(app.platform().registry);
  if (!note.boardId) {
    if (shows_here(note_desktop(note, desktops))) return note_label(note.id);
    return std::nullopt;
  }
  Board board = load_board(app.core(), *note.boardId);
  if (shows_here(resolve_desktop(board.placement, board.desktop, desktops))) return "board-" + board.id;
  return std::nullopt;
}

void float_for_a_while(App& app, const std::string& label) {
  app.core().with_ui([&](UiState& ui) { ui.revealed.insert(label); });
  float_window_task(app, label);
  app.shell().run_after(kRevealTime, [&app, label] { end_reveal(app, label); });
}

// Opens or refreshes the note's window; a failure still lets the lists learn of
// the stored change before it is reported.
void open_window_after_save(App& app, const Note& note, std::string_view enter, bool focus) {
  try {
    open_note_window(app, note, enter, focus);
  } catch (...) {
    emit_data_changed(app);
    throw;
  }
}

// An open window of a note that was given a new spot goes there at once: it is
// not moved when its state is applied again.
void move_open_window(App& app, const Note& note) {
  const std::string label = note_label(note.id);
  if (!app.shell().has_window(label)) return;
  const Size size = note_window_size(note);
  const Point paper = keep_on_screen(app, Point{note.x, note.y}, size);
  const double margin = window_margin(app, label);
  app.shell().move_window(label, paper.x - margin, paper.y - margin);
}

}  // namespace

std::vector<NoteListItem> list_notes(App& app) {
  const NotePlaces places(app);
  // Each note goes straight into its item: thousands of notes are not held twice.
  std::vector<NoteListItem> items;
  each_note(
      app.core(), NoteFilter::Live, [&](std::size_t count) { items.reserve(count); },
      [&](Note&& note) {
        Where where = places.of(note);
        items.push_back(NoteListItem{std::move(note), std::move(where.status), std::move(where.location)});
      });
  return items;
}

std::string list_notes_json(App& app) {
  const NotePlaces places(app);
  return note_list_json(app.core(), NoteFilter::Live, [&](const Note& note, std::string& out) {
    const Where where = places.of(note);
    append_json_key(out, "status");
    append_json_string(out, where.status);
    append_json_key(out, "location");
    append_json_string(out, where.location);
  });
}

Json reveal_result_json(const RevealResult& result) {
  return Json{{"shown", result.shown}, {"location", result.location}};
}

RevealResult reveal_note(App& app, const std::string& id) {
  // Only this note is read, not the whole list it was picked from.
  const std::optional<Note> note = get_note_row(app.core(), id);
  if (!note || note->deletedAt) throw Error("note " + id + " not found");

  RevealResult result{false, NotePlaces(app).of(*note).location};
  auto label = window_showing(app, *note);
  if (label && app.shell().has_window(*label)) {
    float_for_a_while(app, *label);
    announce(app, "note-reveal", Json{{"noteId", id}});
    result.shown = true;
  }
  return result;
}

Note show_note(App& app, const std::string& id, bool here) {
  const std::int64_t now = now_ms();
  const NoteSpotContext spot = note_spot_context(app);
  const auto desktops = read_desktop_list(app.platform().registry);
  bool placed_again = false;
  Note note = change_note(app.core(), id, [&](Connection& conn, Note& n) {
    n.hidden = false;
    n.touchedAt = now;
    if (n.boardId) {
      placed_again = here || !read_board_in(conn, *n.boardId);
    } else {
      placed_again = here || std::holds_alternative<Nowhere>(note_desktop(n, desktops));
    }
    if (!placed_again) return;
    default_note_spot(n, spot);
    delete_note_links_in(conn, n.id);
  });

  if (note.boardId) {
    emit_note_pinned(app, *note.boardId, note.id);
  } else {
    if (placed_again) move_open_window(app, note);
    float_briefly(app, note_label(note.id));
    open_window_after_save(app, note, "slap", true);
  }
  emit_data_changed(app);
  return note;
}

Note set_note_everywhere(App& app, const std::string& id, bool everywhere) {
  const auto desktops = read_desktop_list(app.platform().registry);
  Note note = modify_note(app.core(), id, [&](Note& n) {
    if (everywhere) {
      n.placement = Placement::All;
      return;
    }
    n.placement = Placement::Desktop;
    auto active =
        std::find_if(desktops.begin(), desktops.end(), [](const DesktopEntry& e) { return e.active; });
    if (active != desktops.end()) {
      n.desktop = active->key;
    } else if (!n.desktop) {
      n.desktop = desktops.front().key;  // never onto no desktop at all
    }
  });
  open_window_after_save(app, note, "", false);
  emit_data_changed(app);
  return note;
}

Note move_note_to_desktop(App& app, const std::string& id, const DesktopKey& desktop) {
  auto entry = match_desktop(desktop, read_desktop_list(app.platform().registry));
  if (!entry) throw Error("that desktop no longer exists");
  const std::int64_t now = now_ms();
  Note note = change_note(app.core(), id, [&](Connection& conn, Note& n) {
    if (n.boardId) {
      if (auto board = read_board_in(conn, *n.boardId)) {
        // Where and how big it was seen on the board is where it stays.
        const Point seen = board_point_on_screen(*board, n);
        n.scale = limit_note_scale(n.scale * board->zoom);
        n.x = seen.x;
        n.y = seen.y;
      }
    }
    n.boardId.reset();
    n.hidden = false;
    n.placement = Placement::Desktop;
    n.desktop = entry->key;
    n.touchedAt = now;
    delete_note_links_in(conn, n.id);
  });
  open_window_after_save(app, note, "", false);
  emit_data_changed(app);
  return note;
}

void hide_note(App& app, const std::string& id) {
  modify_note(app.core(), id, [](Note& n) { n.hidden = true; });
  send_note_away(app, id, "fly");
  emit_data_changed(app);
}

}  // namespace quova
