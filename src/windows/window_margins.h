#pragma once
// The margin each open note window was created with. A window's page keeps the
// margin of its address until the window is closed, so refitting, dragging and
// saving its place must use that margin, not whatever `effects` says now.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quova {

class WindowMargins {
 public:
  void remember(std::string_view label, double margin);
  void forget(std::string_view label);
  std::optional<double> find(std::string_view label);

 private:
  std::mutex mutex_;
  std::map<std::string, double, std::less<>> margins_;
};

}  // namespace quova
