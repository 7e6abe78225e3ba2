// When a window that may sleep gives up its web view and which waiting window
// gets one next.

#include "shell/sleep_policy.h"

#include <gtest/gtest.h>

namespace quova {
namespace {

using std::chrono::milliseconds;

// Each case gives an event name and its JSON payload with the window label and action it must
// reach; an empty target names no window. The id is read from the field each event uses: "id" for
// note-changed, "noteId" for reveal, leaving and board-hover, while drag-end's "label" is taken
// whole as the label. settings-changed names no one window but still asks for a recheck.
TEST(SleepEvents, EachEventReachesTheWindowItIsAbout) {
  const std::vector<std::tuple<const char*, const char*, EventTarget>> cases{
      {"note-changed", R"({"id":"n1","color":"sky"})", {"note-n1", SleeperAction::Recheck}},
      {"note-reveal", R"({"noteId":"n1"})", {"note-n1", SleeperAction::Deliver}},
      {"note-leaving", R"({"noteId":"n1","kind":"crumple"})", {"note-n1", SleeperAction::Deliver}},
      {"board-hover", R"({"boardId":null,"noteId":"n1"})", {"note-n1", SleeperAction::Deliver}},
      {"drag-end", R"({"label":"note-n1"})", {"note-n1", SleeperAction::Deliver}},
      {"settings-changed", R"({"effects":false})", {"", SleeperAction::Recheck}},
      {"data-changed", "null", {}},
      {"board-changed", R"({"id":"b1"})", {}},
      {"note-pinned", R"({"boardId":"b1","noteId":"n1"})", {}},
      // Whatever does not read names no window.
      {"note-changed", "{broken", {}},
      {"note-reveal", R"({"noteId":7})", {}},
      {"note-changed", R"({"id":""})", {}},
      {"drag-end", "null", {}},
  };
  for (const auto& [event, payload, want] : cases) EXPECT_EQ(event_target(event, payload), want) << event << " " << payload;
}

// The baseline may sleep: ready, shown, and idle for exactly kIdleBeforeSleep, so reaching the
// limit counts as long enough.
TEST(SleepRules, OnlyAnIdleWindowNobodyIsUsingSleeps) {
  SleepState idle;
  idle.ready = true;
  idle.shown = true;
  idle.idle = kIdleBeforeSleep;
  EXPECT_TRUE(may_sleep(idle, false));

  // Each entry changes one field from the baseline. Any one of them alone keeps the window awake,
  // whether or not other windows wait.
  const std::vector<std::pair<const char*, void (*)(SleepState&)>> in_use{
      {"page still coming", [](SleepState& s) { s.ready = false; }},
      {"out of sight (another desktop)", [](SleepState& s) { s.shown = false; }},
      {"focused", [](SleepState& s) { s.focused = true; }},
      {"under the pointer", [](SleepState& s) { s.under_pointer = true; }},
      {"a button held on it", [](SleepState& s) { s.pressed = true; }},
      {"input not yet handed over", [](SleepState& s) { s.holding = true; }},
  };
  for (const auto& [what, change] : in_use) {
    // Copied fresh each time, so only one change is in force per check.
    SleepState s = idle;
    change(s);
    EXPECT_FALSE(may_sleep(s, false)) << what;
    EXPECT_FALSE(may_sleep(s, true)) << what << ", under pressure";
  }

  SleepState recent = idle;
  // The second argument of may_sleep tells whether others are waiting. One millisecond short of
  // kIdleBeforeSleep keeps the window awake with none waiting but lets it sleep when others wait.
  // Under pressure the bar only drops to kIdleUnderPressure, and one millisecond short of that
  // still keeps it awake.
  recent.idle = kIdleBeforeSleep - milliseconds(1);
  EXPECT_FALSE(may_sleep(recent, false));
  EXPECT_TRUE(may_sleep(recent, true)) << "others waiting: it goes sooner";
  recent.idle = kIdleUnderPressure - milliseconds(1);
  EXPECT_FALSE(may_sleep(recent, true)) << "but never the moment it was used";
}

TEST(SleepRules, TheMostPressingWaitingWindowWakesFirst) {
  using R = WakeReason;
  // waiting holds candidates by index and live is the count of views in use. next is the index
  // that should wake next, or nothing. In each candidate the second value marks the one under the
  // pointer.
  struct Case {
    const char* what;
    std::vector<LoadCandidate> waiting;
    std::size_t live;
    std::optional<std::size_t> next;
  };
  // Order of choice: reason first (Input, then Event, then Refresh), then being under the pointer,
  // then the newest, i.e. the highest index, among equals. A Refresh waits once live reaches
  // kLiveViews, but Input goes even two past it, as does the case its name calls a window that
  // never sleeps.
  const std::vector<Case> cases{
      {"nothing waits", {}, 0, std::nullopt},
      {"the newest of equals", {{R::Refresh}, {R::Refresh}}, 0, 1},
      {"the one under the pointer", {{R::Refresh, true}, {R::Refresh}}, 0, 0},
      {"input before an effect", {{R::Input}, {R::Event, true}}, 0, 0},
      {"an effect before a refresh", {{R::Event}, {R::Refresh, true}}, 0, 0},
      {"a refresh waits while the pool is full", {{R::Refresh}}, kLiveViews, std::nullopt},
      {"input never waits for the pool", {{R::Refresh}, {R::Input}}, kLiveViews + 2, 1},
      {"nor does a window that never sleeps", {{R::Refresh, false, false}}, kLiveViews, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(next_to_wake(c.waiting, c.live), c.next) << c.what;
}

TEST(SleepWake, TheWokenPageKeepsItsScrollAndPlaysNoEntranceAgain) {
  // wake_address drops any enter parameter and any earlier scroll, and adds scroll=N at the end
  // only when N is above zero (0 and -3 add none). The other parameters keep their order, and when
  // nothing is left the question mark goes too. Matching is by whole name, so entered and scrolls
  // stay.
  const std::vector<std::tuple<const char*, int, const char*>> cases{
      {"quova://app/note.html?id=n1&m=22", 0, "quova://app/note.html?id=n1&m=22"},
      {"quova://app/note.html?id=n1&m=22", 140, "quova://app/note.html?id=n1&m=22&scroll=140"},
      {"quova://app/note.html?id=n1&m=22&enter=slap", 0, "quova://app/note.html?id=n1&m=22"},
      {"quova://app/note.html?enter=lift&id=n1&m=0", 7, "quova://app/note.html?id=n1&m=0&scroll=7"},
      // A second wake replaces the first one's scroll.
      {"quova://app/note.html?id=n1&scroll=140", 60, "quova://app/note.html?id=n1&scroll=60"},
      {"quova://app/note.html?id=n1&scroll=140", 0, "quova://app/note.html?id=n1"},
      {"quova://app/note.html", 5, "quova://app/note.html?scroll=5"},
      {"quova://app/note.html?enter=slap", -3, "quova://app/note.html"},
      // Names that only begin like those kept out are kept.
      {"quova://app/note.html?id=n1&entered=1&scrolls=2", 0, "quova://app/note.html?id=n1&entered=1&scrolls=2"},
  };
  for (const auto& [address, scroll, want] : cases) EXPECT_EQ(wake_address(address, scroll), want) << address;
}

}  // namespace
}  // namespace quova
