/*
 * Tests float_briefly, which marks a note's window as revealed and puts it in front. After 1500 ms
 * it puts the window back in its layer and clears the mark, unless the window is focused or being
 * dragged. end_reveal ends a reveal by other means. The Floats fixture saves a wallpaper note on
 * every desktop and reads the fake native window's above and below flags to tell front from layer.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/ids.h"
#include "notes/note_windows.h"
#include "store/store.h"
#include "support/test_app.h"

namespace quova {
namespace {

using std::chrono::milliseconds;

// A wallpaper note on every desktop, saved, with its window open and applied.
struct Floats : ::testing::Test {
  support::TestApp t;
  Note note;
  std::string label;

  void SetUp() override {
    note.id = new_id();
    note.placement = Placement::All;
    note.shape = "square";
    note.x = note.y = 100;
    save_note(t.core(), note);
    label = note_label(note.id);
  }
  void open() {
    open_note_window(t.app, note, "", false);
    t.shell.drain();
  }
  FakeNativeWindow native() { return *t.windows.window(*t.shell.native_handle(label)); }
  // Front and layer are read from both flags: above without below is in front, and below without
  // above is back in its layer.
  bool in_front() { return native().above && !native().below; }
  bool in_its_layer() { return !native().above && native().below; }
  // A reveal is the window's label in the UI state's revealed set, read under the UI lock.
  bool revealed() {
    return t.core().with_ui([&](UiState& ui) { return ui.revealed.count(label) > 0; });
  }
};

TEST_F(Floats, AWindowFloatsAndGoesBackToItsLayerAfterOneAndAHalfSeconds) {
  open();
  ASSERT_TRUE(in_its_layer());
  float_briefly(t.app, label);
  t.shell.drain();
  EXPECT_TRUE(in_front());
  EXPECT_TRUE(revealed());

  // Advancing 1499 ms and then one more shows the float ends exactly at 1500 ms.
  t.shell.advance(milliseconds(1499));
  EXPECT_TRUE(in_front());
  t.shell.advance(milliseconds(1));
  EXPECT_TRUE(in_its_layer());
  EXPECT_FALSE(revealed());
}

TEST_F(Floats, AFocusedOrDraggedWindowStaysInFront) {
  struct Case {
    const char* what;
    bool focused;
    bool dragging;
  } cases[] = {{"focused", true, false}, {"dragged", false, true}, {"both", true, true}};
  for (const auto& c : cases) {
    open();
    t.shell.set_focused(label, c.focused);
    t.core().with_ui([&](UiState& ui) {
      if (c.dragging) ui.dragging.insert(label);
    });
    float_briefly(t.app, label);
    t.shell.advance(milliseconds(1500));
    EXPECT_TRUE(in_front()) << c.what;
    EXPECT_TRUE(revealed()) << c.what;

    // The float ends by other means (focus leaving, a desktop switch).
    t.core().with_ui([&](UiState& ui) { ui.dragging.clear(); });
    t.shell.set_focused(label, false);
    end_reveal(t.app, label);
    t.shell.drain();
    EXPECT_TRUE(in_its_layer()) << c.what;
    EXPECT_FALSE(revealed()) << c.what;
  }
}

// float_briefly before the window exists queues no main-thread work, only the mark. Opening the
// window then reads the mark and brings it up in front, and 1500 ms after the float it is back in
// its layer.
TEST_F(Floats, AWindowOpenedAfterTheFloatComesUpInFront) {
  float_briefly(t.app, label);
  EXPECT_EQ(t.shell.drain(), 0u);  // no window yet: only the mark
  open();
  EXPECT_TRUE(in_front());
  t.shell.advance(milliseconds(1500));
  EXPECT_TRUE(in_its_layer());
}

// With no reveal to end, end_reveal posts nothing and makes no window call.
TEST_F(Floats, EndingARevealThatIsNotThereDoesNothing) {
  open();
  t.windows.take_log();
  end_reveal(t.app, label);
  EXPECT_EQ(t.shell.drain(), 0u);
  EXPECT_TRUE(t.windows.log().empty());
  EXPECT_TRUE(in_its_layer());
}

// The end of the float reloads the note. Saved as trashed while floating, the note has its window
// closed when the 1500 ms are up instead of being sent back to its layer.
TEST_F(Floats, TheRecordIsReloadedWhenTheFloatEnds) {
  open();
  float_briefly(t.app, label);
  t.shell.drain();
  // Trashed while floating: the end of the float closes its window.
  note.deletedAt = 5;
  save_note(t.core(), note);
  t.shell.advance(milliseconds(1500));
  EXPECT_FALSE(t.shell.has_window(label));
}

}  // namespace
}  // namespace quova
