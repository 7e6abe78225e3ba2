#pragma once
// The program's knowledge of virtual desktops: the list read afresh on every
// call, the numeric desktop token the window layers compare, and where a record
// belongs today.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/record_json.h"
#include "model/records.h"

namespace quova {

class UserRegistry;

struct DesktopEntry {
  DesktopKey key;
  std::string display_name = "All displays";
  std::uint64_t token = 0;
  bool active = false;
  bool operator==(const DesktopEntry&) const = default;
};

// Where a window belongs.
struct Everywhere {
  bool operator==(const Everywhere&) const = default;
};
struct Nowhere {
  bool operator==(const Nowhere&) const = default;
};
using WindowDesktop = std::variant<Everywhere, DesktopEntry, Nowhere>;

// Never empty: without a desktop list, the one "__primary__" desktop (token 1).
std::vector<DesktopEntry> read_desktop_list(UserRegistry& registry);
std::uint64_t current_desktop_token(UserRegistry& registry);
std::optional<DesktopEntry> current_desktop(UserRegistry& registry);

std::optional<DesktopEntry> match_desktop(const DesktopKey& key, const std::vector<DesktopEntry>& list);
WindowDesktop resolve_desktop(Placement placement, const std::optional<DesktopKey>& key,
                              const std::vector<DesktopEntry>& list);
WindowDesktop note_desktop(const Note& note, const std::vector<DesktopEntry>& list);
bool spans_several_displays(const std::vector<DesktopEntry>& list);
std::string desktop_label(const DesktopEntry& entry, bool several);

// True when `where` is every desktop or the active one.
bool shows_here(const WindowDesktop& where);

}  // namespace quova
