#pragma once
// The per-user key/value store that virtual desktops are read from: binary and
// string values under a subkey path, and the session id. On Linux an adapter
// presents the window manager's desktops in this shape.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quova {

class UserRegistry {
 public:
  virtual ~UserRegistry() = default;
  // None when the value is missing, of another type or unreadable.
  virtual std::optional<std::vector<std::uint8_t>> read_binary(const std::string& subkey,
                                                               const std::string& name) = 0;
  // UTF-16 code units as stored (may hold trailing U+0000 and unpaired surrogates).
  virtual std::optional<std::u16string> read_string(const std::string& subkey, const std::string& name) = 0;
  virtual std::optional<std::uint32_t> session_id() = 0;
};

}  // namespace quova
