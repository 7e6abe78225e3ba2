/*
 * Checks a JSON menu description and turns it into MenuEntry trees, throwing Error("invalid menu:
 * ...") at the first thing out of shape. read_menu takes the top "items" list; items_of and
 * item_of call each other once per submenu level, carrying the depth so that nesting too deep is
 * refused. Icons carry their RGBA pixels as base64 text, decoded by base64_decode.
 */
#include "shell/menu_description.h"

#include "core/error.h"

namespace quova {

namespace {

constexpr int kMaxIconSide = 512;
constexpr int kMaxDepth = 16;

[[noreturn]] void refuse(const std::string& why) { throw Error("invalid menu: " + why); }

// A missing key and a null one count the same: an error when required, an empty text otherwise.
std::string text_of(const Json& item, const char* key, bool required) {
  auto it = item.find(key);
  if (it == item.end() || it->is_null()) {
    if (required) refuse(std::string("an item has no \"") + key + "\"");
    return {};
  }
  if (!it->is_string()) refuse(std::string("\"") + key + "\" must be a text");
  return it->get<std::string>();
}

bool flag_of(const Json& item, const char* key, bool fallback) {
  auto it = item.find(key);
  if (it == item.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) refuse(std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

Json id_of(const Json& item) {
  auto it = item.find("id");
  // Returns the id as it stands, text or number; an item that is not a separator or submenu must
  // have one.
  if (it == item.end() || !(it->is_string() || it->is_number())) refuse("an item needs an \"id\" text or number");
  return *it;
}

int side_of(const Json& icon, const char* key) {
  auto it = icon.find(key);
  if (it == icon.end() || !it->is_number_integer()) refuse(std::string("icon \"") + key + "\" must be a whole number");
  auto value = it->get<std::int64_t>();
  if (value < 1 || value > kMaxIconSide) refuse(std::string("icon \"") + key + "\" is out of range");
  return static_cast<int>(value);
}

MenuIcon icon_of(const Json& icon) {
  if (!icon.is_object()) refuse("\"icon\" must be an object");
  MenuIcon out;
  out.width = side_of(icon, "width");
  out.height = side_of(icon, "height");
  auto rgba = icon.find("rgba");
  if (rgba == icon.end() || !rgba->is_string()) refuse("icon \"rgba\" must be base64 text");
  auto bytes = base64_decode(rgba->get_ref<const std::string&>());
  if (!bytes) refuse("icon \"rgba\" is not base64");
  // A 512 by 512 icon, the largest allowed, must decode to exactly 1048576 bytes.
  if (bytes->size() != static_cast<std::size_t>(out.width) * out.height * 4)
    refuse("icon \"rgba\" does not hold width x height x 4 bytes");
  out.rgba = std::move(*bytes);
  return out;
}

std::vector<MenuEntry> items_of(const Json& items, int depth);

MenuEntry item_of(const Json& item, int depth) {
  if (!item.is_object()) refuse("an item must be an object");
  MenuEntry entry;
  // A separator needs nothing else; any other keys on it are not read.
  if (flag_of(item, "separator", false)) {
    entry.kind = MenuEntry::Kind::Separator;
    return entry;
  }
  entry.text = text_of(item, "text", true);
  entry.enabled = flag_of(item, "enabled", true);
  entry.accelerator = text_of(item, "accelerator", false);
  // An item with "items" is a submenu: it gets no id, and its "checked" and "icon" are not read.
  if (auto sub = item.find("items"); sub != item.end()) {
    entry.kind = MenuEntry::Kind::Submenu;
    entry.items = items_of(*sub, depth + 1);
    return entry;
  }
  entry.id = id_of(item);
  // "checked" wins over "icon" when both are given; an item with neither keeps the kind MenuEntry
  // starts with.
  if (auto checked = item.find("checked"); checked != item.end() && !checked->is_null()) {
    entry.kind = MenuEntry::Kind::Check;
    entry.checked = flag_of(item, "checked", false);
  } else if (auto icon = item.find("icon"); icon != item.end() && !icon->is_null()) {
    entry.kind = MenuEntry::Kind::Icon;
    entry.icon = icon_of(*icon);
  }
  return entry;
}

std::vector<MenuEntry> items_of(const Json& items, int depth) {
  // The top list is depth 0, so lists down to depth 16 are accepted.
  if (depth > kMaxDepth) refuse("submenus are nested too deep");
  if (!items.is_array()) refuse("\"items\" must be a list");
  std::vector<MenuEntry> out;
  for (const Json& item : items) out.push_back(item_of(item, depth));
  return out;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::vector<MenuEntry> read_menu(const Json& description) {
  if (!description.is_object()) refuse("the description must be an object");
  auto items = description.find("items");
  if (items == description.end()) refuse("\"items\" is missing");
  return items_of(*items, 0);
}

std::optional<std::string> base64_decode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    int value = base64_value(c);
    if (value < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    // Four characters give 24 bits and so three bytes; fewer than 8 bits left at the end are
    // dropped without a check.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  return out;
}

}  // namespace quova
