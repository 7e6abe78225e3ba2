/*
 * Checks match_desktop, which finds the entry of a fresh desktop list that a stored DesktopKey now
 * refers to. Rules are tried in order: same uuid, then the first desktop for primary or fullscreen
 * keys, then the same position on the same display. On top of it, resolve_desktop applies a
 * Placement, note_desktop applies a note's own state, and shows_here says whether the result is
 * visible now. desktop_label adds the display name only when the list spans several displays.
 */
#include <gtest/gtest.h>

#include "desktops/desktops.h"

namespace quova {
namespace {

// The label joins uuid and display, so each expectation names both; the token is 100 plus the
// index, and the display name is always "All displays".
DesktopEntry entry(std::string display, std::string uuid, std::uint32_t index, std::string kind = "desktop",
                   bool active = false) {
  std::string label = uuid + "@" + display;
  return DesktopEntry{DesktopKey{display, uuid, index, kind, label}, "All displays", 100 + index, active};
}

// The label "stored label" never equals an entry's label, so a found label proves the result came
// from the list, not from the key.
DesktopKey key(std::string display, std::string uuid, std::uint32_t index, std::string kind = "desktop") {
  return DesktopKey{display, uuid, index, kind, "stored label"};
}

struct MatchCase {
  const char* what;
  DesktopKey key;
  std::vector<DesktopEntry> list;
  std::optional<std::string> expected;  // label of the matched entry
};

// Rule 1 matches uuid alone and takes the first in list order, except that a "__primary__" key
// also needs the same display. Rule 2, for fullscreen keys and unmatched primaries, takes index 1
// of kind desktop on the key's display, else index 1 on any display. Rule 3 takes the same index
// and display, only of kind desktop, with no fallback.
TEST(MatchDesktop, FollowsTheThreeRulesInOrder) {
  const std::vector<DesktopEntry> three = {entry("windows", "A", 1), entry("windows", "B", 2),
                                           entry("windows", "C", 3)};
  const MatchCase cases[] = {
      // rule 1
      {"same uuid", key("windows", "B", 9), three, "B@windows"},
      {"same uuid on another display: display not compared", key("mac", "C", 1), three, "C@windows"},
      {"same uuid twice: the first in list order",
       key("windows", "X", 1),
       {entry("windows", "Y", 1), entry("a", "X", 2), entry("b", "X", 3)},
       "X@a"},
      {"primary with the same display",
       key("windows", "__primary__", 5),
       {entry("other", "__primary__", 1), entry("windows", "__primary__", 1)},
       "__primary__@windows"},
      // rule 2: fullscreen or primary without a uuid match
      {"primary goes to the first desktop once a list exists", key("windows", "__primary__", 1), three,
       "A@windows"},
      {"primary of another display: the first desktop of this display",
       key("windows", "__primary__", 1),
       {entry("other", "__primary__", 1), entry("windows", "A", 1)},
       "A@windows"},
      {"primary of another display and nothing here: any first desktop",
       key("windows", "__primary__", 1),
       {entry("other", "O2", 2), entry("other", "__primary__", 1)},
       "__primary__@other"},
      {"fullscreen: the first desktop of the same display",
       key("right", "gone", 4, "fullscreen"),
       {entry("left", "L", 1), entry("right", "R", 1)},
       "R@right"},
      {"fullscreen: any first desktop when the display is gone",
       key("gone", "gone", 4, "fullscreen"),
       {entry("left", "L2", 2), entry("left", "L", 1)},
       "L@left"},
      {"fullscreen: index 1 must be of kind desktop",
       key("windows", "gone", 1, "fullscreen"),
       {entry("windows", "F", 1, "fullscreen")},
       std::nullopt},
      {"fullscreen whose uuid still exists: rule 1", key("windows", "C", 3, "fullscreen"), three,
       "C@windows"},
      // rule 3: the same position on the same display
      {"deleted desktop hands over its position", key("windows", "gone", 2), three, "B@windows"},
      {"a position that no longer exists", key("windows", "gone", 4), three, std::nullopt},
      {"same position on another display does not match", key("mac", "gone", 2), three, std::nullopt},
      {"the same position must be of kind desktop",
       key("windows", "gone", 2),
       {entry("windows", "A", 1), entry("windows", "F", 2, "fullscreen")},
       std::nullopt},
      {"rule 3 does not fall back to the first desktop", key("windows", "gone", 7), three, std::nullopt},
      {"empty list", key("windows", "A", 1), {}, std::nullopt},
  };
  // has_value is asserted first, so found is dereferenced only when a match was both expected and
  // made.
  for (const auto& c : cases) {
    auto found = match_desktop(c.key, c.list);
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.what;
    if (found) {
      EXPECT_EQ(found->key.label, *c.expected) << c.what;
    }
  }
}

// Hidden gives Nowhere even with a matching key. All gives Everywhere with no key or a stale one.
// Desktop gives the matched entry, or Nowhere when the key is absent or matches nothing.
TEST(ResolveDesktop, ByPlacementAndKey) {
  const std::vector<DesktopEntry> list = {entry("windows", "A", 1, "desktop", true),
                                          entry("windows", "B", 2)};
  EXPECT_EQ(resolve_desktop(Placement::Hidden, key("windows", "A", 1), list), WindowDesktop(Nowhere{}));
  EXPECT_EQ(resolve_desktop(Placement::All, std::nullopt, list), WindowDesktop(Everywhere{}));
  EXPECT_EQ(resolve_desktop(Placement::All, key("windows", "gone", 9), list), WindowDesktop(Everywhere{}));
  EXPECT_EQ(resolve_desktop(Placement::Desktop, key("windows", "B", 2), list), WindowDesktop(list[1]));
  EXPECT_EQ(resolve_desktop(Placement::Desktop, key("windows", "gone", 9), list), WindowDesktop(Nowhere{}));
  EXPECT_EQ(resolve_desktop(Placement::Desktop, std::nullopt, list), WindowDesktop(Nowhere{}));
}

// A hidden flag, a board id or a deletion time each put the note Nowhere before its placement is
// looked at; otherwise it resolves like resolve_desktop.
TEST(NoteDesktop, HiddenPinnedOrTrashedNotesAreNowhere) {
  const std::vector<DesktopEntry> list = {entry("windows", "A", 1, "desktop", true)};
  Note loose;
  loose.placement = Placement::All;
  EXPECT_EQ(note_desktop(loose, list), WindowDesktop(Everywhere{}));

  Note hidden = loose, pinned = loose, trashed = loose;
  hidden.hidden = true;
  pinned.boardId = "b1";
  trashed.deletedAt = 5;
  // The list holds copies, so each note differs from loose in just one field.
  for (const Note& n : {hidden, pinned, trashed}) EXPECT_EQ(note_desktop(n, list), WindowDesktop(Nowhere{}));

  Note on_a = loose;
  on_a.placement = Placement::Desktop;
  on_a.desktop = key("windows", "A", 1);
  EXPECT_EQ(note_desktop(on_a, list), WindowDesktop(list[0]));
}

// Everywhere always shows, Nowhere never does, and an entry shows exactly when its active flag is
// set.
TEST(ShowsHere, EverywhereOrTheActiveDesktop) {
  EXPECT_TRUE(shows_here(Everywhere{}));
  EXPECT_FALSE(shows_here(Nowhere{}));
  EXPECT_TRUE(shows_here(entry("windows", "A", 1, "desktop", true)));
  EXPECT_FALSE(shows_here(entry("windows", "A", 1, "desktop", false)));
}

// spans_several_displays is true only when entries carry more than one display value, and false
// for an empty list. With the flag set, desktop_label appends " · " and the entry's display name.
TEST(DesktopLabel, AddsTheDisplayNameOnlyAcrossSeveralDisplays) {
  const std::vector<DesktopEntry> one_display = {entry("windows", "A", 1), entry("windows", "B", 2)};
  const std::vector<DesktopEntry> two_displays = {entry("windows", "A", 1), entry("other", "B", 1)};
  EXPECT_FALSE(spans_several_displays(one_display));
  EXPECT_TRUE(spans_several_displays(two_displays));
  EXPECT_FALSE(spans_several_displays({}));
  EXPECT_EQ(desktop_label(one_display[0], false), "A@windows");
  EXPECT_EQ(desktop_label(one_display[0], true), "A@windows \u00B7 All displays");
}

}  // namespace
}  // namespace quova
