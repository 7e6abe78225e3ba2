#pragma once
// The rules by which a window that may sleep (one that shows its page's last
// picture while nobody uses it) gives up its web view and gets one back. The
// GTK shell applies them; they are kept here, apart from the toolkit, so that
// they can be tested on their own.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quova {

// At most this many sleeping-capable windows keep a live view while nobody
// presses on them; more are put to sleep as soon as they are idle.
inline constexpr std::size_t kLiveViews = 3;
// A window nobody has touched for this long falls asleep.
inline constexpr std::chrono::milliseconds kIdleBeforeSleep{3000};
// While others wait for a view, a window gives its own up sooner.
inline constexpr std::chrono::milliseconds kIdleUnderPressure{500};

// Why a window wants its view back, most pressing last.
enum class WakeReason {
  Refresh = 0,  // its picture no longer matches: draw it anew
  Event = 1,    // the page must play an effect or show a change
  Input = 2,    // the user reached for it: pointer, press, keys, focus
};

// What an announcement means to a window without a drawn page.
enum class SleeperAction {
  Ignore,   // nothing: the page reads everything anew when it wakes
  Recheck,  // the window's record changed: its picture may no longer match
  Deliver,  // the page must see it: wake the window and hand it over once drawn
};

struct EventTarget {
  std::string label;  // the window the event is about; empty: every window
  SleeperAction action = SleeperAction::Ignore;
  bool operator==(const EventTarget&) const = default;
};

// Which window an announcement is about and what a sleeping one must do with
// it. "settings-changed" is about every window (empty label, Recheck).
EventTarget event_target(std::string_view event, std::string_view payload);

struct SleepState {
  bool ready = false;          // its page has drawn
  bool shown = false;          // its window is on the screen (not on a desktop out of sight)
  bool focused = false;        // it has the keyboard focus
  bool under_pointer = false;  // the pointer is over it
  bool pressed = false;        // a button pressed on it is still down
  bool holding = false;        // input waits to be handed to its page
  std::chrono::milliseconds idle{0};  // since it was last used or woken
};

// Whether a live window may be put to sleep now. `pressure`: more live views
// than kLiveViews, or windows waiting for one.
bool may_sleep(const SleepState& state, bool pressure);

struct LoadCandidate {
  WakeReason reason = WakeReason::Refresh;
  bool under_pointer = false;
  bool sleeps = true;  // a window that may sleep (others never wait for the pool)
};

// Which waiting window gets a view next (an index into `waiting`, oldest
// first), or none while the pool is full: the most pressing reason first, then
// the one under the pointer, then the newest. A refresh waits while
// `live` sleeping-capable views fill the pool.
std::optional<std::size_t> next_to_wake(const std::vector<LoadCandidate>& waiting, std::size_t live);

// The page address a window that woke loads: the one it was opened with, less
// its entrance (an effect played when the note came, not each time it wakes),
// with the writing scrolled `scroll` CSS pixels as it was when it fell asleep.
std::string wake_address(std::string_view address, int scroll);

}  // namespace quova
