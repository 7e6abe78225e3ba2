#pragma once
// Reading window properties over an Xlib connection, one round trip each.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quova::x11 {

Atom atom(Display* display, const char* name);

// A property as the server holds it: its type and format, and its items
// (format-32 ones in `longs`, format-8 ones in `bytes`).
struct PropertyValue {
  Atom type = 0;
  int format = 0;
  std::vector<std::uint32_t> longs;
  std::string bytes;
  bool operator==(const PropertyValue&) const = default;
};

// None when the property is missing or the window is gone.
std::optional<PropertyValue> read_value(Display* display, Window window, Atom property);

// Format-32 items of a property (CARDINAL, WINDOW, ATOM), none when it is missing,
// of another type or the window is gone.
std::optional<std::vector<std::uint32_t>> longs_of(const std::optional<PropertyValue>& value, Atom type);
// Format-8 bytes of a property (UTF8_STRING, STRING).
std::optional<std::string> bytes_of(const std::optional<PropertyValue>& value, Atom type);
// The first format-32 item.
std::optional<std::uint32_t> first_long_of(const std::optional<PropertyValue>& value, Atom type);

// The same, read afresh.
std::optional<std::vector<std::uint32_t>> read_longs(Display* display, Window window, Atom property,
                                                     Atom type);
std::optional<std::string> read_bytes(Display* display, Window window, Atom property, Atom type);
std::optional<std::uint32_t> read_long(Display* display, Window window, const char* property, Atom type);

}  // namespace quova::x11
