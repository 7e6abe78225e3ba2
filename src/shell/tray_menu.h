#pragma once
// The tray's menu as the program describes it: plain data that the shell only
// renders, so what the menu holds can be compared whole without a desktop.

#include <string>
#include <vector>

namespace quova {

struct TrayMenuItem {
  enum class Kind { Item, Check, Submenu, Separator };
  Kind kind = Kind::Item;
  std::string id;           // what a click on it reports
  std::string label;        // shown as it stands: no mnemonics, no markup
  bool enabled = true;
  bool checked = false;     // Check only
  std::string accelerator;  // a chord that parses ("Control+Alt+N"), shown beside the label; or empty
  std::vector<TrayMenuItem> children;  // Submenu only

  bool operator==(const TrayMenuItem&) const = default;
};

using TrayMenu = std::vector<TrayMenuItem>;

}  // namespace quova
