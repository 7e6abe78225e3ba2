/*
 * Keeps registry values in memory in two maps keyed by (subkey, name), one for binary values and
 * one for strings, all under one mutex. Each setter erases the key from the other map, so a value
 * has only one type at a time. Reads count themselves for tests. set_desktops rebuilds the
 * desktop-list layout from the key names and id helpers used by the desktop code.
 */
#include "platform/fake_registry.h"

#include "desktops/desktop_registry.h"
#include "platform/utf16.h"

namespace quova {

std::optional<std::vector<std::uint8_t>> FakeRegistry::read_binary(const std::string& subkey,
                                                                   const std::string& name) {
  std::lock_guard lock(mutex_);
  // A read is counted even when the value is missing.
  ++reads_;
  auto it = binaries_.find({subkey, name});
  if (it == binaries_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::u16string> FakeRegistry::read_string(const std::string& subkey, const std::string& name) {
  std::lock_guard lock(mutex_);
  ++reads_;
  auto it = strings_.find({subkey, name});
  if (it == strings_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::uint32_t> FakeRegistry::session_id() {
  std::lock_guard lock(mutex_);
  // The session id starts as 1, and set_session_id(nullopt) makes it absent.
  return session_id_;
}

void FakeRegistry::set_binary(const std::string& subkey, const std::string& name,
                              std::vector<std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // Erasing the key from the strings map first means the value can only be read back as binary.
  strings_.erase({subkey, name});
  binaries_[{subkey, name}] = std::move(bytes);
}

void FakeRegistry::set_string(const std::string& subkey, const std::string& name, std::u16string units) {
  std::lock_guard lock(mutex_);
  binaries_.erase({subkey, name});
  strings_[{subkey, name}] = std::move(units);
}

void FakeRegistry::remove(const std::string& subkey, const std::string& name) {
  std::lock_guard lock(mutex_);
  binaries_.erase({subkey, name});
  strings_.erase({subkey, name});
}

void FakeRegistry::set_session_id(std::optional<std::uint32_t> id) {
  std::lock_guard lock(mutex_);
  session_id_ = id;
}

void FakeRegistry::clear() {
  std::lock_guard lock(mutex_);
  binaries_.clear();
  // The session id and the read count are left untouched.
  strings_.clear();
}

void FakeRegistry::set_desktops(const std::vector<std::string>& names, std::size_t current_index) {
  std::lock_guard lock(mutex_);
  const std::string list_key(kVirtualDesktopsKey);
  binaries_.erase({list_key, std::string(kDesktopIdsValue)});
  binaries_.erase({list_key, std::string(kCurrentDesktopValue)});
  // Every desktop name subkey is removed by prefix, so names from an earlier set_desktops call do
  // not linger.
  std::erase_if(strings_,
                [&](const auto& item) { return item.first.first.starts_with(list_key + "\\Desktops\\"); });
  // Because the old values are cleared first, an empty list leaves no ids and no current value.
  if (names.empty()) return;

  std::vector<std::uint8_t> ids;
  for (std::size_t i = 0; i < names.size(); ++i) {
    DesktopId id = desktop_id_for_index(static_cast<std::uint32_t>(i));
    // The 16-byte-style ids are concatenated in desktop order into one binary value.
    ids.insert(ids.end(), id.begin(), id.end());
    if (!names[i].empty())
      strings_[{desktop_name_subkey(id), std::string(kDesktopNameValue)}] = utf16_from_utf8(names[i]) + u'\0';
  }
  binaries_[{list_key, std::string(kDesktopIdsValue)}] = std::move(ids);
  // For example, three names with index 3 write no current desktop at all.
  if (current_index < names.size()) {
    DesktopId current = desktop_id_for_index(static_cast<std::uint32_t>(current_index));
    binaries_[{list_key, std::string(kCurrentDesktopValue)}] = {current.begin(), current.end()};
  }
}

int FakeRegistry::reads() {
  std::lock_guard lock(mutex_);
  return reads_;
}

}  // namespace quova
