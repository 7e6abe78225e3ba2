/*
 * Turns the shell's sleep rules into plain functions with no toolkit state. event_target reads an
 * announcement's name and JSON payload to pick a window label and an action, may_sleep checks a
 * window's state against the idle limits, next_to_wake picks which waiting window gets a view, and
 * wake_address rebuilds the address a woken page loads. Each call stands alone; nothing is shared
 * between them.
 */
#include "shell/sleep_policy.h"

#include "model/json_read.h"

namespace quova {

namespace {

// Gives an empty string when the payload is not an object, lacks the key or holds a non-string
// there, so callers need only test for empty.
std::string text_at(const Json& payload, const char* key) {
  if (!payload.is_object()) return {};
  auto it = payload.find(key);
  return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An empty id stays empty rather than becoming "note-", so a missing id never names a window.
std::string note_label_of(const std::string& id) { return id.empty() ? std::string() : "note-" + id; }

}  // namespace

EventTarget event_target(std::string_view event, std::string_view payload_text) {
  if (event == "settings-changed") return {"", SleeperAction::Recheck};
  const bool about_one = event == "note-changed" || event == "note-reveal" || event == "note-leaving" ||
                         event == "board-hover" || event == "drag-end";
  // Any other event comes back as Ignore with an empty label, and its payload is never parsed.
  if (!about_one) return {};
  Json payload;
  try {
    payload = parse_json_text(payload_text);
  } catch (const std::exception&) {
    // An unparsable payload means Ignore rather than an exception for the caller.
    return {};
  }
  if (event == "note-changed") {
    std::string label = note_label_of(text_at(payload, "id"));
    if (label.empty()) return {};
    return {label, SleeperAction::Recheck};
  }
  // drag-end carries the window's label itself; the others carry a note id, so {"noteId":"7"}
  // gives "note-7".
  std::string label = event == "drag-end" ? text_at(payload, "label") : note_label_of(text_at(payload, "noteId"));
  if (label.empty()) return {};
  return {label, SleeperAction::Deliver};
}

bool may_sleep(const SleepState& s, bool pressure) {
  // A window out of sight has no frame to keep: its page draws nothing there.
  if (!s.ready || !s.shown || s.focused || s.under_pointer || s.pressed || s.holding) return false;
  // Under pressure the bar drops from 3000 ms to 500 ms: a window idle for 1000 ms may sleep only
  // when pressure is true.
  return s.idle >= (pressure ? kIdleUnderPressure : kIdleBeforeSleep);
}

std::optional<std::size_t> next_to_wake(const std::vector<LoadCandidate>& waiting, std::size_t live) {
  std::optional<std::size_t> best;
  auto better = [&](const LoadCandidate& a, const LoadCandidate& b) {
    if (a.reason != b.reason) return a.reason > b.reason;
    if (a.under_pointer != b.under_pointer) return a.under_pointer;
    // Since the scan runs oldest to newest, a later candidate that ties replaces the earlier one:
    // two Event candidates, neither under the pointer, at 0 and 1 give 1.
    return true;  // a is newer: later in the list
  };
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const LoadCandidate& c = waiting[i];
    // Only a refresh of a sleeping-capable window waits for room; Input and Event still compete.
    // When every candidate is skipped, the result is none.
    if (c.sleeps && c.reason == WakeReason::Refresh && live >= kLiveViews) continue;
    if (!best || better(c, waiting[*best])) best = i;
  }
  return best;
}

std::string wake_address(std::string_view address, int scroll) {
  // Example: "page?enter=fade&id=4" with scroll 120 gives "page?id=4&scroll=120"; with scroll 0 it
  // gives "page?id=4".
  const auto query_at = address.find('?');
  std::string result(address.substr(0, query_at));
  char separator = '?';
  if (query_at != std::string_view::npos) {
    std::string_view query = address.substr(query_at + 1);
    while (!query.empty()) {
      const auto end = query.find('&');
      const std::string_view pair = query.substr(0, end);
      query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
      const std::string_view name = pair.substr(0, pair.find('='));
      // Empty pairs from "&&" or a trailing "&" are dropped, and an old scroll is removed so that
      // at most one is appended.
      if (pair.empty() || name == "enter" || name == "scroll") continue;
      result += separator;
      result += pair;
      separator = '&';
    }
  }
  // The separator is still '?' when no pair was kept, so "page?enter=x" with scroll 5 gives
  // "page?scroll=5".
  if (scroll > 0) result += separator + std::string("scroll=") + std::to_string(scroll);
  return result;
}

}  // namespace quova
