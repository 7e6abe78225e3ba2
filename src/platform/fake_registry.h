#pragma once
// An in-memory user registry for tests and the dev host. Safe to use from any
// thread.

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/user_registry.h"

namespace quova {

class FakeRegistry : public UserRegistry {
 public:
  std::optional<std::vector<std::uint8_t>> read_binary(const std::string& subkey,
                                                       const std::string& name) override;
  std::optional<std::u16string> read_string(const std::string& subkey, const std::string& name) override;
  std::optional<std::uint32_t> session_id() override;

  void set_binary(const std::string& subkey, const std::string& name, std::vector<std::uint8_t> bytes);
  void set_string(const std::string& subkey, const std::string& name, std::u16string units);
  void remove(const std::string& subkey, const std::string& name);
  void set_session_id(std::optional<std::uint32_t> id);
  void clear();

  // Presents `names.size()` desktops (an empty name leaves the desktop unnamed),
  // with fixed ids by position, and the one at `current_index` as the current
  // desktop (an index past the list leaves no current desktop). No names: no
  // desktop list at all, as on a machine that never had a second desktop.
  void set_desktops(const std::vector<std::string>& names, std::size_t current_index);
  // Reads made so far (binary and string), for tests that bound the work.
  int reads();

 private:
  using Key = std::pair<std::string, std::string>;
  std::mutex mutex_;
  std::map<Key, std::vector<std::uint8_t>> binaries_;
  std::map<Key, std::u16string> strings_;
  std::optional<std::uint32_t> session_id_ = 1;
  int reads_ = 0;
};

}  // namespace quova
