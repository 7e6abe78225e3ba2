#pragma once
// The window manager's desktops (EWMH) presented as the user-registry values
// the desktop code reads: a fixed 16-byte id per desktop position, the current
// desktop's id, and each desktop's name. No values at all when the window
// manager publishes no desktops. Safe to use from any thread.

#include <memory>

#include "platform/linux/x11_connection.h"
#include "platform/user_registry.h"

namespace quova {

class X11UserRegistry : public UserRegistry {
 public:
  explicit X11UserRegistry(std::shared_ptr<XConnection> connection);

  std::optional<std::vector<std::uint8_t>> read_binary(const std::string& subkey,
                                                       const std::string& name) override;
  std::optional<std::u16string> read_string(const std::string& subkey, const std::string& name) override;
  // The desktops have no per-session copy here.
  std::optional<std::uint32_t> session_id() override;

 private:
  std::shared_ptr<XConnection> connection_;
};

}  // namespace quova
