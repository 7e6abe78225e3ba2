// Ending the program: the pages hand over their pending saves and windows moved
// a moment ago have their places written before the program exits.

#include "windows/quit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/startup.h"
#include "tray/tray_menu.h"
#include "windows/drag_fixture.h"

namespace quova::testing {
namespace {

using std::chrono::steady_clock;

struct Quit : WindowFixture {
  // The note page: on "flush-saves" it sends the writing still waiting and
  // answers once that save is back.
  void page_holds_writing(const Note& note, const std::string& plain) {
    shell.on_ask([this, id = note.id, plain](const std::string&, std::function<void()> answered) {
      auto reply = shell.invoke(note_label(id), "update_note", {{"id", id}, {"patch", {{"plain", plain}}}});
      saved = reply && reply->ok;
      answered();
    });
  }

  // Runs what the main thread, the workers and the timers have been given, to the exit.
  int exit_code() {
    try {
      shell.advance(std::chrono::milliseconds(0));
    } catch (const ExitRequested& exit) {
      return exit.code;
    }
    return -1;
  }

  bool saved = false;
};

TEST_F(Quit, ThePagesHandOverTheirPendingSavesBeforeTheFlushEnds) {
  Note note = make_note();
  open(note);
  page_holds_writing(note, "typed just before the end");
  EXPECT_TRUE(flush_before_end(app, steady_clock::now() + kEndFlushLimit));
  EXPECT_EQ(shell.asks(), std::vector<std::string>{"flush-saves"});
  EXPECT_TRUE(saved);
  EXPECT_EQ(stored(note).plain, "typed just before the end");
}

TEST_F(Quit, PlacesStillWaitingForTheirSaveAreWritten) {
  set_effects(false);
  Note moved = make_note(300, 200);
  Note dragged = make_note(300, 200);
  Note still = make_note(300, 200);
  const std::string moved_label = open(moved);
  const std::string dragged_label = open(dragged);
  open(still);
  shell.set_outer_position(moved_label, {640, 480});
  wm_move(moved_label, 640, 480);  // its save would come 400 ms later
  core().with_ui([&](UiState& ui) { ui.dragging.insert(dragged_label); });
  shell.set_outer_position(dragged_label, {50, 60});
  // Changed behind the window's back: a window that did not move is not written.
  core().with_db([&](Connection& conn) { conn.execute_batch("UPDATE notes SET x = 1 WHERE id = '" + still.id + "'"); });

  EXPECT_TRUE(flush_before_end(app, steady_clock::now() + kEndFlushLimit));
  EXPECT_EQ((Point{stored(moved).x, stored(moved).y}), (Point{640, 480}));
  EXPECT_EQ((Point{stored(dragged).x, stored(dragged).y}), (Point{50, 60}));
  EXPECT_EQ(stored(still).x, 1);
}

TEST_F(Quit, APageThatNeverAnswersDoesNotHoldTheEndBeyondItsDeadline) {
  std::function<void()> never;
  shell.on_ask([&](const std::string&, std::function<void()> answered) { never = std::move(answered); });
  EXPECT_FALSE(flush_before_end(app, steady_clock::now()));
  ASSERT_TRUE(never);  // it was asked
}

TEST_F(Quit, QuitFromTheTrayFlushesThenEndsWithCodeZeroOnce) {
  Note note = make_note();
  open(note);
  page_holds_writing(note, "quit right after typing");
  on_tray_menu_event(app, "quit");
  on_tray_menu_event(app, "quit");  // a second click while the first is ending
  EXPECT_EQ(exit_code(), 0);
  EXPECT_EQ(shell.asks(), std::vector<std::string>{"flush-saves"});
  EXPECT_EQ(stored(note).plain, "quit right after typing");
  EXPECT_EQ(exit_code(), -1);  // the second click set nothing else to run
}

TEST_F(Quit, TheEndOfTheSessionFlushesThenEndsWithCodeZero) {
  Note note = make_note();
  open(note);
  page_holds_writing(note, "typed as the session ended");
  install_handlers(app);
  shell.request_end();
  EXPECT_EQ(exit_code(), 0);
  EXPECT_EQ(stored(note).plain, "typed as the session ended");
}

TEST_F(Quit, APageStillToTakeInputHeldForItIsWaitedForBeyondTheUsualLimit) {
  // A note woken by a click and typed into at once, its page not there yet:
  // it answers once it has come and saved, later than a page that is there.
  shell.hold_input(true);
  std::thread page;
  std::atomic<bool> page_answered{false};
  shell.on_ask([&](const std::string&, std::function<void()> answered) {
    page = std::thread([&page_answered, answered = std::move(answered)] {
      std::this_thread::sleep_for(kEndFlushLimit + std::chrono::milliseconds(500));
      page_answered = true;
      answered();
    });
  });
  install_handlers(app);
  shell.request_end();
  EXPECT_EQ(exit_code(), 0);
  EXPECT_TRUE(page_answered) << "the program ended before the page with the held input answered";
  page.join();
}

}  // namespace
}  // namespace quova::testing
