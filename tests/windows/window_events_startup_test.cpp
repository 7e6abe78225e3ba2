/*
 * Runs the real `install_handlers` and `setup_app` on fake platform parts and checks that the
 * handlers they install react to note window moves and desktop switches. SetUp requires the start
 * to leave exactly one live note with a window, and clears the announcements so each test counts
 * only its own.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/startup.h"
#include "store/store.h"
#include "support/test_app.h"

namespace quova {
namespace {

using std::chrono::milliseconds;

// The real start on fakes: the handlers and set-up a run installs.
struct StartedProgram : ::testing::Test {
  support::TestApp t{false};
  std::string label;

  void SetUp() override {
    t.registry.set_desktops({"One", "Two"}, 0);
    install_handlers(t.app);
    setup_app(t.app);
    t.shell.drain();
    auto notes = query_notes(t.app.core(), NoteFilter::Live);
    ASSERT_EQ(notes.size(), 1u);  // the welcome note
    label = "note-" + notes[0].id;
    ASSERT_TRUE(t.shell.has_window(label));
    t.shell.take_announcements();
  }
  Note note() { return query_notes(t.app.core(), NoteFilter::Live).at(0); }
};

TEST_F(StartedProgram, AMovedNoteWindowHasItsPlaceStored) {
  t.shell.fire_window_event(label, WindowEvent{WindowEventKind::Moved, PhysicalPoint{500, 300}});
  t.shell.advance(milliseconds(400));
  // The stored place is the window position plus 22 on each axis: 500 becomes 522 and 300 becomes
  // 322, once the 400 ms wait has passed.
  EXPECT_EQ(note().x, 522);
  EXPECT_EQ(note().y, 322);
}

TEST_F(StartedProgram, ADesktopSwitchIsFollowedByTheResynchronisation) {
  t.registry.set_desktops({"One", "Two"}, 1);
  t.screen.report_change();
  t.shell.drain();
  int data_changed = 0;
  for (const auto& a : t.shell.announcements()) data_changed += a.event == "data-changed";
  // A switch yields exactly one data-changed announcement, not one per window.
  EXPECT_EQ(data_changed, 1);
}

}  // namespace
}  // namespace quova
