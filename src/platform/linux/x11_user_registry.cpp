/*
 * Answers the desktop code's registry reads from the window manager's root-window properties. The
 * desktop count becomes a run of per-position ids, the current desktop's index becomes one id, and
 * the NUL-separated name list gives each desktop's name. Every read goes through the shared
 * connection's property cache. Any other subkey or value name gives none, and so does the session
 * id.
 */
#include "platform/linux/x11_user_registry.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "desktops/desktop_registry.h"
#include "platform/utf16.h"

namespace quova {

namespace {

// Far more desktops than anyone uses; a bogus count is cut here rather than
// growing the list without bound.
constexpr std::uint32_t kMostDesktops = 1024;

// The desktops are looked at after every change of the desktop or the foreground: read through the cache.
std::optional<x11::PropertyValue> root_property(XConnection& connection, const char* property) {
  return connection.with_cache([&](Display* d, PropertyCache& cache) {
    return cache.read(d, DefaultRootWindow(d), x11::atom(d, property));
  });
}

// The first item of the property, accepted only when the property has the CARDINAL type.
std::optional<std::uint32_t> root_cardinal(XConnection& connection, const char* property) {
  return x11::first_long_of(root_property(connection, property), XA_CARDINAL);
}

// Splits the UTF-8 list at each NUL. "a\0b\0" gives {"a", "b"}, a missing final NUL still yields
// "b", and "a\0\0b" gives an empty second name.
std::vector<std::string> desktop_names(XConnection& connection) {
  // The UTF8_STRING atom, which is the type the name list must carry to be read.
  Atom utf8 = connection.with([](Display* d) { return x11::atom(d, "UTF8_STRING"); });
  auto bytes = x11::bytes_of(root_property(connection, "_NET_DESKTOP_NAMES"), utf8);
  std::vector<std::string> names;
  if (!bytes) return names;
  std::size_t start = 0;
  while (start < bytes->size()) {
    std::size_t end = bytes->find('\0', start);
    if (end == std::string::npos) end = bytes->size();
    names.push_back(bytes->substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

X11UserRegistry::X11UserRegistry(std::shared_ptr<XConnection> connection)
    : connection_(std::move(connection)) {}

std::optional<std::vector<std::uint8_t>> X11UserRegistry::read_binary(const std::string& subkey,
                                                                      const std::string& name) {
  if (subkey != kVirtualDesktopsKey) return std::nullopt;
  if (name == kDesktopIdsValue) {
    auto count = root_cardinal(*connection_, "_NET_NUMBER_OF_DESKTOPS");
    // A missing count and a count of zero both give no value at all, rather than an empty one.
    if (!count || *count == 0) return std::nullopt;
    std::vector<std::uint8_t> ids;
    // The ids are joined in position order; a count above 1024 yields only the first 1024 ids.
    for (std::uint32_t i = 0; i < std::min(*count, kMostDesktops); ++i) {
      DesktopId id = desktop_id_for_index(i);
      ids.insert(ids.end(), id.begin(), id.end());
    }
    return ids;
  }
  if (name == kCurrentDesktopValue) {
    auto current = root_cardinal(*connection_, "_NET_CURRENT_DESKTOP");
    if (!current) return std::nullopt;
    DesktopId id = desktop_id_for_index(*current);
    return std::vector<std::uint8_t>(id.begin(), id.end());
  }
  return std::nullopt;
}

std::optional<std::u16string> X11UserRegistry::read_string(const std::string& subkey,
                                                           const std::string& name) {
  if (name != kDesktopNameValue) return std::nullopt;
  auto index = index_of_name_subkey(subkey);
  if (!index) return std::nullopt;
  auto names = desktop_names(*connection_);
  // A position past the end of the list, or a desktop with an empty name, gives none, the same as
  // a missing value.
  if (*index >= names.size() || names[*index].empty()) return std::nullopt;
  return utf16_from_utf8(names[*index]);
}

std::optional<std::uint32_t> X11UserRegistry::session_id() { return std::nullopt; }

}  // namespace quova
