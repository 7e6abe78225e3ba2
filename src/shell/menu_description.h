#pragma once
// A native menu as the pages describe it, read and checked before any widget
// is made, so a bad description is refused whole instead of half shown.
//
// Item forms: {"id","text","enabled"?,"accelerator"?} plain, with "checked" a
// check item, with "icon": {"width","height","rgba": base64 RGBA bytes} an icon
// item, {"text","items":[...]} a submenu, {"separator": true}.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_json.h"

namespace quova {

struct MenuIcon {
  int width = 0, height = 0;
  std::string rgba;  // width * height * 4 bytes
};

struct MenuEntry {
  enum class Kind { Plain, Check, Icon, Submenu, Separator };
  Kind kind = Kind::Plain;
  Json id;  // what the menu answers when this item is chosen (a string or a number)
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;  // shown beside the text, as given
  std::optional<MenuIcon> icon;
  std::vector<MenuEntry> items;  // Submenu
};

// Reads {"items": [...]}; throws Error("invalid menu: ...") on any fault.
std::vector<MenuEntry> read_menu(const Json& description);

// Standard base64 (padding optional); none for any other character.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace quova
