// Editing notes: which fields and times each command changes, which windows it
// touches and what it announces.

#include <gtest/gtest.h>

#include "core/clock.h"
#include "model/record_json.h"
#include "note_commands_fixture.h"
#include "notes/note_windows.h"
#include "store/store.h"

namespace quova::testing {
namespace {

using EditNote = NoteCommandsTest;

// The patch sets content and plain, and passes color as null. want starts as the note read before
// the call, so every field the patch leaves out, and the null color, must come back as it was.
// Both times must move together to one value no earlier than the call. The patch has no shape, so
// the window's inner size must not change. The single announcement carries the compact JSON of the
// note exactly as the command returned it.
TEST_F(EditNote, UpdateAppliesOnlyTheFieldsGivenAndMovesBothTimes) {
  Note before = put_open(sample_note("n1"));
  const std::int64_t start = now_ms();
  Note after = note_of(
      ok("update_note",
         {{"id", "n1"},
          {"patch", {{"content", "{\"type\":\"doc\",\"x\":1}"}, {"plain", ""}, {"color", nullptr}}}}));
  Note want = before;
  want.content = "{\"type\":\"doc\",\"x\":1}";
  want.plain = "";
  want.updatedAt = after.updatedAt;
  want.touchedAt = after.touchedAt;
  EXPECT_EQ(after, want);
  EXPECT_GE(after.updatedAt, start);
  EXPECT_EQ(after.touchedAt, after.updatedAt);
  EXPECT_EQ(stored("n1"), after);
  EXPECT_EQ(window_of("n1")->inner_size_changes, 0);
  auto said = announcements();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], (Announcement{"note-changed", to_compact(note_to_json(after)), {}}));
}

// Every patch field is set at once. Then the layer is checked in three states: a named layer
// replaces Top, a null layer leaves the note with none, and an empty patch keeps Top.
TEST_F(EditNote, UpdateWithEveryFieldAndTheLayerStates) {
  Note note = sample_note("n1");
  note.layer = Layer::Top;
  put(note);
  Note all = note_of(ok("update_note", {{"id", "n1"},
                                        {"patch",
                                         {{"content", "c"},
                                          {"plain", "p"},
                                          {"doodle", "[]"},
                                          {"color", "pink"},
                                          {"pen", "fountain"},
                                          {"ink", "navy"},
                                          {"textSize", "S"},
                                          {"shape", "wide"},
                                          {"paper", "lined"},
                                          {"layer", "normal"}}}}));
  EXPECT_EQ(std::tie(all.content, all.plain, all.doodle, all.color, all.pen, all.ink, all.textSize, all.shape,
                     all.paper),
            std::tie("c", "p", "[]", "pink", "fountain", "navy", "S", "wide", "lined"));
  EXPECT_EQ(all.layer, Layer::Normal);
  // A null layer clears the field instead of being skipped, so the optional layer reads as empty.
  EXPECT_FALSE(note_of(ok("update_note", {{"id", "n1"}, {"patch", {{"layer", nullptr}}}})).layer);
  // The stored note is put back at Top before the empty patch, because the call above cleared it.
  put(note);
  EXPECT_EQ(note_of(ok("update_note", {{"id", "n1"}, {"patch", Json::object()}})).layer, Layer::Top);
}

// A new shape refits an open loose window: once the shell's queued work is drained, the window is
// 336 + 44 wide and 200 + 44 high.
TEST_F(EditNote, ANewShapeRefitsALooseNotesWindowButNotAPinnedNote) {
  put_open(sample_note("n1"));
  ok("update_note", {{"id", "n1"}, {"patch", {{"shape", "wide"}}}});
  shell().drain();
  EXPECT_EQ(window_of("n1")->options.width, 336 + 44);
  EXPECT_EQ(window_of("n1")->options.height, 200 + 44);

  Note pinned = sample_note("n2");
  pinned.boardId = "b1";
  put(sample_board("b1"));
  put(pinned);
  // A note on board b1 has no window of its own, so neither the new shape nor a Top layer opens
  // one for it.
  ok("update_note", {{"id", "n2"}, {"patch", {{"shape", "tall"}, {"layer", "top"}}}});
  EXPECT_FALSE(has_window("n2"));
}

// Setting the layer on a note without a window opens one. When that fails, the call returns the
// shell's error, yet the new layer is already stored and note-changed already announced.
TEST_F(EditNote, ALayerPatchThatCannotReopenTheWindowIsReportedAfterItIsStoredAndAnnounced) {
  put(sample_note("n1"));  // no window yet: re-applying the layer creates one
  shell().fail_next_create("no display");
  EXPECT_EQ(error("update_note", {{"id", "n1"}, {"patch", {{"layer", "top"}}}}), "no display");
  EXPECT_EQ(stored("n1")->layer, Layer::Top);
  EXPECT_EQ(events(), std::vector<std::string>{"note-changed"});
}

// Each row gives the scale asked for, whether the note starts folded, and the scale stored. 5 is
// held to 3, 0.1 and -1 are raised to 0.5, and 1.5 and 2 pass unchanged.
TEST_F(EditNote, ScaleIsLimitedUnfoldsAndAnnouncesOnlyAnUnfold) {
  struct Row {
    double asked;
    bool folded;
    double stored;
  };
  const Row rows[] = {{5, false, 3}, {0.1, false, 0.5}, {1.5, false, 1.5}, {2, true, 2}, {-1, true, 0.5}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.asked) + (row.folded ? " folded" : ""));
    Note note = sample_note("n1");
    note.collapsed = row.folded;
    put_open(note);
    const std::int64_t start = now_ms();
    // In every row the call unfolds the note and moves only touchedAt; updatedAt keeps the
    // sample's value.
    Note after = note_of(ok("set_note_scale", {{"id", "n1"}, {"scale", row.asked}}));
    EXPECT_EQ(after.scale, row.stored);
    EXPECT_FALSE(after.collapsed);
    EXPECT_GE(after.touchedAt, start);
    EXPECT_EQ(after.updatedAt, note.updatedAt);
    EXPECT_EQ(stored("n1"), after);
    shell().drain();
    // The width is 240 per unit of scale plus 44, so a stored 1.5 gives 404.
    EXPECT_EQ(window_of("n1")->options.width, 240 * row.stored + 44);
    // note-changed is announced only when a fold was undone, which here means the rows asking 2
    // and -1.
    EXPECT_EQ(events(), row.folded ? std::vector<std::string>{"note-changed"} : std::vector<std::string>{});
    // The window is closed so that the next row's put_open opens it afresh instead of finding it
    // already open.
    close_window(app(), note_label("n1"));
  }
}

// A scale-2 note is folded and then unfolded. Folding keeps the scale and moves touchedAt but not
// updatedAt. It also shrinks the window to 96 + 44 wide, and unfolding restores 480 + 44, which is
// 240 × 2 + 44.
TEST_F(EditNote, FoldingKeepsTheScaleAndRefitsTheWindow) {
  Note note = sample_note("n1");
  note.scale = 2;
  put_open(note);
  Note folded = note_of(ok("set_note_collapsed", {{"id", "n1"}, {"collapsed", true}}));
  EXPECT_TRUE(folded.collapsed);
  EXPECT_EQ(folded.scale, 2);
  EXPECT_EQ(folded.updatedAt, note.updatedAt);
  EXPECT_GT(folded.touchedAt, note.touchedAt);
  shell().drain();
  EXPECT_EQ(window_of("n1")->options.width, 96 + 44);
  EXPECT_EQ(events(), std::vector<std::string>{"note-changed"});

  ok("set_note_collapsed", {{"id", "n1"}, {"collapsed", false}});
  shell().drain();
  EXPECT_EQ(window_of("n1")->options.width, 480 + 44);
  ok("set_note_collapsed", {{"id", "n1"}, {"collapsed", false}});  // unchanged: still announced
  EXPECT_EQ(events(), (std::vector<std::string>{"note-changed", "note-changed"}));
}

// want is the note as put with only touchedAt replaced, so a change to any other field, updatedAt
// included, fails the comparison.
TEST_F(EditNote, TouchMovesOnlyTheTouchTime) {
  Note note = put(sample_note("n1"));
  Note touched = note_of(ok("touch_note", {{"id", "n1"}}));
  Note want = note;
  want.touchedAt = touched.touchedAt;
  EXPECT_EQ(touched, want);
  EXPECT_GT(touched.touchedAt, note.touchedAt);
  EXPECT_EQ(stored("n1"), touched);
  EXPECT_EQ(events(), std::vector<std::string>{"note-changed"});
}

// Each of the five commands is aimed at the missing id zz while the store holds only n1. Each must
// return the same error text and announce nothing.
TEST_F(EditNote, AnUnknownNoteFailsEveryEditAndChangesNothing) {
  put(sample_note("n1"));
  const std::pair<const char*, Json> calls[] = {
      {"update_note", {{"id", "zz"}, {"patch", {{"content", "x"}}}}},
      {"set_note_scale", {{"id", "zz"}, {"scale", 2}}},
      {"set_note_collapsed", {{"id", "zz"}, {"collapsed", true}}},
      {"touch_note", {{"id", "zz"}}},
      {"duplicate_note", {{"id", "zz"}}},
  };
  for (const auto& [command, args] : calls) {
    SCOPED_TRACE(command);
    EXPECT_EQ(error(command, args), "note zz not found");
    EXPECT_TRUE(events().empty());
  }
  // duplicate_note in particular must not have added a row, so the table still counts one note.
  EXPECT_EQ(count("SELECT count(*) FROM notes"), 1);
}

// The sample sits at (100, 100) and the copy lands at (126, 126), 26 further on each axis. The
// copy takes a new id and one creation time for all three times, but keeps every other field,
// layer Top and monitor included.
TEST_F(EditNote, ALooseCopyLandsBesideTheOriginalWithFreshTimesAndItsOwnWindow) {
  Note original = sample_note("n1");
  original.layer = Layer::Top;
  original.monitor = "fake-0";
  put(original);
  const std::int64_t start = now_ms();
  Note copy = note_of(ok("duplicate_note", {{"id", "n1"}}));

  EXPECT_NE(copy.id, "n1");
  EXPECT_EQ(copy.x, 126);
  EXPECT_EQ(copy.y, 126);
  EXPECT_GE(copy.createdAt, start);
  EXPECT_EQ(copy.updatedAt, copy.createdAt);
  EXPECT_EQ(copy.touchedAt, copy.createdAt);
  Note want = original;
  want.id = copy.id;
  want.x = want.y = 126;
  want.createdAt = want.updatedAt = want.touchedAt = copy.createdAt;
  EXPECT_EQ(copy, want);
  EXPECT_EQ(stored(copy.id), copy);
  // The original row stays exactly as it was put.
  EXPECT_EQ(stored("n1"), original);

  ASSERT_TRUE(has_window(copy.id));
  // The copy's window loads the note page built for its id with margin 22 and the slap argument,
  // and its label is recorded as revealed in the UI state.
  EXPECT_EQ(window_of(copy.id)->options.page, note_page_address(copy.id, 22, "slap"));
  EXPECT_TRUE(revealed(note_label(copy.id)));
  // A loose copy announces only data-changed.
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// From (40, 60) the copy moves the same 26 on each axis to (66, 86). It stays on b1 with no
// window, and note-pinned, naming the board and the copy, comes before data-changed.
TEST_F(EditNote, APinnedCopyStaysOnItsBoardAnnouncedAsPinnedFirst) {
  put(sample_board("b1"));
  Note original = sample_note("n1", 40, 60);
  original.boardId = "b1";
  put(original);
  Note copy = note_of(ok("duplicate_note", {{"id", "n1"}}));
  EXPECT_EQ(copy.boardId, "b1");
  EXPECT_EQ(copy.x, 66);
  EXPECT_EQ(copy.y, 86);
  EXPECT_FALSE(has_window(copy.id));
  auto said = announcements();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], (Announcement{"note-pinned", R"({"boardId":"b1","noteId":")" + copy.id + R"("})", {}}));
  EXPECT_EQ(said[1].event, "data-changed");
}

// The shell refuses the copy's window, so the call fails with that error. The copy's row is
// already stored, making two notes, and data-changed is still announced.
TEST_F(EditNote, ACopyWhoseWindowCannotOpenIsStillAnnounced) {
  put(sample_note("n1"));
  shell().fail_next_create("no display");
  EXPECT_EQ(error("duplicate_note", {{"id", "n1"}}), "no display");
  EXPECT_EQ(count("SELECT count(*) FROM notes"), 2);
  EXPECT_EQ(events(), std::vector<std::string>{"data-changed"});
}

// A trashed and hidden note takes a patch without losing its deletedAt of 5 or its hidden flag,
// and neither it nor its copy gets a window.
TEST_F(EditNote, TrashedAndHiddenNotesAreEditedLikeAnyOther) {
  Note trashed = sample_note("n1");
  trashed.deletedAt = 5;
  trashed.hidden = true;
  put(trashed);
  Note after = note_of(ok("update_note", {{"id", "n1"}, {"patch", {{"shape", "wide"}}}}));
  EXPECT_EQ(after.deletedAt, 5);
  EXPECT_TRUE(after.hidden);
  EXPECT_FALSE(has_window("n1"));
  Note copy = note_of(ok("duplicate_note", {{"id", "n1"}}));
  EXPECT_EQ(copy.deletedAt, 5);  // a copy of a trashed note is in the trash too
  EXPECT_FALSE(has_window(copy.id));
}

}  // namespace
}  // namespace quova::testing
