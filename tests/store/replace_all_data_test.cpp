/*
 * Tests replace_all_data, which puts the given boards, notes and links in place of the stored ones
 * while the settings row stays. SetUp seeds one note, one board, one link and a settings value
 * before each test, and snapshot reads all three tables so a whole-store state can be compared at
 * once. The tests cover the returned counts, a failed replace that must roll back to the seeded
 * state, duplicate note ids, and which loose notes come back hidden. Only here_ is ever passed as
 * a known desktop.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "desktops/desktops.h"
#include "store/store.h"
#include "store_fixture.h"

namespace quova::testing {
namespace {

class ReplaceAllData : public StoreTest {
 protected:
  // The seeded rows are what each replace must remove. The settings value is there to show that
  // the settings row is left alone.
  void SetUp() override {
    StoreTest::SetUp();
    Note old_note = sample_note("old-note");
    old_note.boardId = "old-board";
    save_note(core(), old_note);
    save_board(core(), sample_board("old-board"));
    save_link(core(), sample_link("old-link", "old-board"));
    set_setting(core(), "settings", R"({"tilt":false})");
  }

  // The defaulted equality compares each vector element by element, so both the content and the
  // query order of the rows must match.
  struct Snapshot {
    std::vector<Note> notes;
    std::vector<Board> boards;
    std::vector<Link> links;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return {query_notes(core(), NoteFilter::All), query_boards(core()), query_all_links(core())};
  }

  // desktops() lists only here_, so a note whose desktop is gone_ counts as showing on no known
  // desktop.
  const DesktopKey here_ = desktop_key("11111111-0000-4000-8000-000000000001", 1);
  const DesktopKey gone_ = desktop_key("99999999-0000-4000-8000-000000000009", 2);
  std::vector<DesktopEntry> desktops() const { return {DesktopEntry{here_, "All displays", 7, true}}; }
};

TEST_F(ReplaceAllData, PutsTheGivenRecordsInPlaceOfEverythingButTheSettings) {
  Note trashed = sample_note("trashed", 1);
  trashed.deletedAt = 50;
  trashed.desktop = here_;
  Note live = sample_note("live", 2);
  live.desktop = here_;
  Note pinned = sample_note("pinned", 3);
  pinned.boardId = "new-board";
  Board board = sample_board("new-board");
  Link link = sample_link("new-link", "new-board");

  // counts.notes is 2 although three notes are given, because the trashed note is not counted.
  // counts.hidden is 0: live is on here_ and pinned belongs to a board.
  ReplaceCounts counts = replace_all_data(core(), {board}, {trashed, live, pinned}, {link}, desktops());

  EXPECT_EQ(counts.notes, 2u);
  EXPECT_EQ(counts.boards, 1u);
  EXPECT_EQ(counts.hidden, 0u);
  EXPECT_EQ(snapshot(), (Snapshot{{trashed, live, pinned}, {board}, {link}}));
  EXPECT_EQ(get_setting(core(), "settings"), R"({"tilt":false})");
  EXPECT_FALSE(in_transaction());
}

// The second link repeats the first one's id, so the insert fails after the old rows were already
// cleared. The snapshot check shows that the deletion was rolled back too.
TEST_F(ReplaceAllData, AFailureLeavesEveryTableAsItWas) {
  const Snapshot before = snapshot();
  Board board = sample_board("new-board");
  Link first = sample_link("same-id", "new-board");
  Link second = sample_link("same-id", "new-board");
  try {
    replace_all_data(core(), {board}, {sample_note("new-note")}, {first, second}, desktops());
    FAIL() << "two links with one id were written";
  } catch (const Error& e) {
    EXPECT_EQ(error_text(e), "UNIQUE constraint failed: links.id");
  }
  EXPECT_FALSE(in_transaction());
  EXPECT_EQ(snapshot(), before);
  // The lock and the connection are fine for the next write.
  save_link(core(), sample_link("after", "old-board"));
  EXPECT_EQ(query_all_links(core()).size(), 2u);
}

// Only one row is kept for the id. It takes every field from the later note except createdAt,
// which stays 100 rather than 900.
TEST_F(ReplaceAllData, ALaterNoteWithTheSameIdKeepsTheEarlierCreatedAt) {
  Note first = sample_note("twin", 100);
  first.desktop = here_;
  Note second = sample_note("twin", 900);
  second.desktop = here_;
  second.content = "second";
  second.color = "pink";
  replace_all_data(core(), {}, {first, second}, {}, desktops());
  Note expected = second;
  expected.createdAt = 100;
  EXPECT_EQ(query_notes(core(), NoteFilter::All), std::vector<Note>{expected});
}

// A note is hidden only when it is live, on no board, not already hidden, and either set to
// Placement::Hidden or on a desktop that is missing or not listed. Placement::All, a board, or
// deletedAt each keep it as given. counts.hidden is 3: desktop-gone, no-desktop and
// placement-hidden. already-hidden was hidden before, so it is not counted. counts.notes is 7,
// which is the eight cases minus the trashed one.
TEST_F(ReplaceAllData, LiveLooseVisibleNotesThatWouldShowNowhereComeBackHidden) {
  struct Case {
    const char* id;
    Placement placement;
    std::optional<DesktopKey> desktop;
    std::optional<std::string> board;
    std::optional<std::int64_t> deleted;
    bool hidden_before;
    bool hidden_after;
  };
  const Case cases[] = {
      {"desktop-gone", Placement::Desktop, gone_, {}, {}, false, true},
      {"no-desktop", Placement::Desktop, {}, {}, {}, false, true},
      {"placement-hidden", Placement::Hidden, here_, {}, {}, false, true},
      {"desktop-here", Placement::Desktop, here_, {}, {}, false, false},
      {"everywhere", Placement::All, gone_, {}, {}, false, false},
      {"pinned", Placement::Desktop, gone_, "b1", {}, false, false},
      {"trashed", Placement::Desktop, gone_, {}, 40, false, false},
      {"already-hidden", Placement::Desktop, gone_, {}, {}, true, true},
  };
  std::vector<Note> given;
  for (const auto& c : cases) {
    Note n = sample_note(c.id);
    n.placement = c.placement;
    n.desktop = c.desktop;
    n.boardId = c.board;
    n.deletedAt = c.deleted;
    n.hidden = c.hidden_before;
    given.push_back(n);
  }
  ReplaceCounts counts = replace_all_data(core(), {}, given, {}, desktops());
  EXPECT_EQ(counts.hidden, 3u);
  EXPECT_EQ(counts.notes, 7u);
  // given was built in the order of cases, so index i pairs each case with its input. The expected
  // note differs from that input only in hidden.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].id);
    Note expected = given[i];
    expected.hidden = cases[i].hidden_after;
    EXPECT_EQ(load_note(core(), cases[i].id), expected);
  }
}

}  // namespace
}  // namespace quova::testing
