/*
 * Announces a note's departure, then closes its window after a delay unless the note has come
 * back. Two timers race: kLeavingCloseAfter once the page has received the event, and
 * kLeavingCloseLimit from now. A shared atomic_flag lets only the first of them run
 * note_leaving_closer.
 */
#include "notes/note_leaving.h"

#include <atomic>
#include <memory>

#include "core/announce.h"
#include "notes/note_windows.h"
#include "store/store.h"

namespace quova {

namespace {

bool back_on_desktop(App& app, const std::string& note_id) {
  try {
    auto note = get_note_row(app.core(), note_id);
    // Back means stored, not trashed, not pinned and not hidden. Anything else, including a
    // missing row, lets the window close.
    return note && !note->deletedAt && !note->boardId && !note->hidden;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void send_note_away(App& app, const std::string& note_id, const std::string& kind) {
  announce(app, "note-leaving", Json{{"noteId", note_id}, {"kind", kind}});
  const std::string label = note_label(note_id);
  if (!app.shell().has_window(label)) return;
  auto close_once = [&app, note_id, label, closed = std::make_shared<std::atomic_flag>()] {
    if (!closed->test_and_set()) note_leaving_closer(app, note_id, label);
  };
  app.shell().after_events_reach_page(
      label, [&app, close_once] { app.shell().run_after(kLeavingCloseAfter, close_once); });
  app.shell().run_after(kLeavingCloseLimit, close_once);
}

void note_leaving_closer(App& app, const std::string& note_id, const std::string& label) {
  if (!back_on_desktop(app, note_id)) close_window(app, label);
}

}  // namespace quova
