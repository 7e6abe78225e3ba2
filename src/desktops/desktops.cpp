/*
 * Reads the virtual desktops from the user registry into DesktopEntry lists and decides where a
 * window or note belongs. read_desktop_list combines the packed id list, each desktop's Name value
 * and the current id. With no ids it offers one synthetic primary desktop. match_desktop finds a
 * stored key in a fresh list by uuid, then by position. resolve_desktop and note_desktop turn a
 * placement into Nowhere, Everywhere or an entry, which shows_here tests.
 */
#include "desktops/desktops.h"

#include <algorithm>

#include "desktops/desktop_registry.h"
#include "platform/user_registry.h"
#include "platform/utf16.h"

namespace quova {

namespace {

const std::string kDisplay = "windows";
const std::string kKindDesktop = "desktop";
// The uuid of the synthetic desktop offered when the registry lists no ids; match_desktop matches
// keys holding it by display.
const std::string kPrimaryUuid = "__primary__";
// desktop_token always sets bit 63, so no registry desktop gets this token.
constexpr std::uint64_t kPrimaryToken = 1;

// A stored name without its trailing NULs and surrounding white space; none when
// nothing is left.
std::optional<std::string> clean_name(const std::u16string& stored) {
  // Decoding to code points first lets the white-space test see whole characters rather than
  // UTF-16 units.
  std::u32string name = code_points_from_utf16(stored);
  while (!name.empty() && name.back() == U'\0') name.pop_back();
  auto first = std::find_if_not(name.begin(), name.end(), is_white_space);
  auto last = std::find_if_not(name.rbegin(), name.rend(), is_white_space).base();
  // A name of only NULs or white space leaves first at or past last; the caller then uses the
  // numbered label.
  if (first >= last) return std::nullopt;
  return utf8_from_code_points(std::u32string(first, last));
}

std::optional<DesktopId> read_id(UserRegistry& registry, const std::string& subkey) {
  auto bytes = registry.read_binary(subkey, std::string(kCurrentDesktopValue));
  if (!bytes) return std::nullopt;
  return desktop_id_from_bytes(*bytes);
}

std::vector<DesktopId> read_desktop_ids(UserRegistry& registry) {
  auto bytes = registry.read_binary(std::string(kVirtualDesktopsKey), std::string(kDesktopIdsValue));
  std::vector<DesktopId> ids;
  if (!bytes) return ids;
  // The value is a run of 16-byte ids; a shorter tail is ignored, so 40 bytes give 2 ids.
  for (std::size_t at = 0; at + 16 <= bytes->size(); at += 16) {
    DesktopId id;
    std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(at), 16, id.begin());
    ids.push_back(id);
  }
  return ids;
}

DesktopEntry primary_desktop() {
  return DesktopEntry{DesktopKey{kDisplay, kPrimaryUuid, 1, kKindDesktop, "Desktop 1"}, "All displays",
                      kPrimaryToken, true};
}

const DesktopEntry* first_where(const std::vector<DesktopEntry>& list, auto&& test) {
  auto it = std::find_if(list.begin(), list.end(), test);
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

std::optional<DesktopId> current_desktop_guid(UserRegistry& registry) {
  if (auto id = read_id(registry, std::string(kVirtualDesktopsKey))) return id;
  auto session = registry.session_id();
  if (!session) return std::nullopt;
  return read_id(registry, session_desktops_key(*session));
}

std::vector<DesktopEntry> read_desktop_list(UserRegistry& registry) {
  std::vector<DesktopId> ids = read_desktop_ids(registry);
  // The list therefore always holds at least one entry, and this lone primary entry is active.
  if (ids.empty()) return {primary_desktop()};

  std::vector<std::optional<std::string>> names;
  for (const auto& id : ids) {
    auto stored = registry.read_string(desktop_name_subkey(id), std::string(kDesktopNameValue));
    names.push_back(stored ? clean_name(*stored) : std::nullopt);
  }
  // Read once, so every entry is compared against the same current id.
  std::optional<DesktopId> current = current_desktop_guid(registry);

  std::vector<DesktopEntry> list;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Guid guid = guid_from_bytes(ids[i]);
    // Positions count from 1: the third id gets index 3 and, without a name, the label "Desktop
    // 3".
    auto index = static_cast<std::uint32_t>(i + 1);
    std::string label = names[i].value_or("Desktop " + std::to_string(index));
    // Without a readable current id the first desktop counts as active; with one that matches no
    // listed id, no entry is active.
    bool active = current ? *current == ids[i] : i == 0;
    list.push_back(DesktopEntry{DesktopKey{kDisplay, guid_text(guid), index, kKindDesktop, std::move(label)},
                                "All displays", desktop_token(guid), active});
  }
  return list;
}

std::optional<DesktopEntry> current_desktop(UserRegistry& registry) {
  auto list = read_desktop_list(registry);
  // None when the current id matches no listed desktop.
  if (auto* active = first_where(list, [](const DesktopEntry& e) { return e.active; })) return *active;
  return std::nullopt;
}

std::uint64_t current_desktop_token(UserRegistry& registry) {
  // The desktop watcher asks after every change it hears of: the same answer as the list's
  // active entry, without reading and cleaning every desktop's name.
  std::vector<DesktopId> ids = read_desktop_ids(registry);
  // As in read_desktop_list: no ids means the primary token, and no current id means the first
  // desktop's token.
  if (ids.empty()) return kPrimaryToken;
  std::optional<DesktopId> current = current_desktop_guid(registry);
  if (!current) return desktop_token(guid_from_bytes(ids.front()));
  auto found = std::find(ids.begin(), ids.end(), *current);
  // A current id missing from the list gives the primary token, where the list marks no entry
  // active.
  return found == ids.end() ? kPrimaryToken : desktop_token(guid_from_bytes(*found));
}

std::optional<DesktopEntry> match_desktop(const DesktopKey& key, const std::vector<DesktopEntry>& list) {
  const bool primary = key.uuid == kPrimaryUuid;
  // A primary key matches only a primary entry on its display; any other key matches by uuid
  // alone, wherever that desktop now sits.
  const DesktopEntry* found =
      primary ? first_where(list,
                            [&](const DesktopEntry& e) {
                              return e.key.uuid == kPrimaryUuid && e.key.display == key.display;
                            })
              : first_where(list, [&](const DesktopEntry& e) { return e.key.uuid == key.uuid; });
  if (found) return *found;

  auto is_desktop_at = [](std::uint32_t index) {
    return [index](const DesktopEntry& e) { return e.key.kind == kKindDesktop && e.key.index == index; };
  };
  // When the uuid is gone, fullscreen and primary keys fall back to desktop 1, on the key's
  // display first, then on any display. Other keys take only the same position on the same
  // display: a key with index 2 lands on whichever desktop is now second there.
  if (key.kind == "fullscreen" || primary) {
    auto first = is_desktop_at(1);
    found =
        first_where(list, [&](const DesktopEntry& e) { return first(e) && e.key.display == key.display; });
    if (!found) found = first_where(list, first);
  } else {
    auto same_place = is_desktop_at(key.index);
    found = first_where(list,
                        [&](const DesktopEntry& e) { return same_place(e) && e.key.display == key.display; });
  }
  if (found) return *found;
  return std::nullopt;
}

WindowDesktop resolve_desktop(Placement placement, const std::optional<DesktopKey>& key,
                              const std::vector<DesktopEntry>& list) {
  switch (placement) {
    case Placement::Hidden:
      return Nowhere{};
    case Placement::All:
      return Everywhere{};
    case Placement::Desktop:
      break;
  }
  // A Desktop placement with no stored key, or with one matching nothing, leaves the window
  // nowhere.
  if (!key) return Nowhere{};
  if (auto entry = match_desktop(*key, list)) return *entry;
  return Nowhere{};
}

WindowDesktop note_desktop(const Note& note, const std::vector<DesktopEntry>& list) {
  // A hidden note, or one with a boardId or deletedAt, is never placed, whatever its placement.
  if (note.hidden || note.boardId || note.deletedAt) return Nowhere{};
  return resolve_desktop(note.placement, note.desktop, list);
}

bool spans_several_displays(const std::vector<DesktopEntry>& list) {
  // Each entry is compared with the first; an empty list gives false without reading front().
  return std::any_of(list.begin(), list.end(),
                     [&](const DesktopEntry& e) { return e.key.display != list.front().key.display; });
}

std::string desktop_label(const DesktopEntry& entry, bool several) {
  if (!several) return entry.key.label;
  // E.g. "Desktop 2 · All displays", with a middle dot between the two.
  return entry.key.label + " \u00B7 " + entry.display_name;
}

bool shows_here(const WindowDesktop& where) {
  if (std::holds_alternative<Everywhere>(where)) return true;
  // A desktop entry shows only while it is active; anything else gives false.
  if (auto* entry = std::get_if<DesktopEntry>(&where)) return entry->active;
  return false;
}

}  // namespace quova
