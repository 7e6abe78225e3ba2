/*
 * Reads X window properties with XGetWindowProperty into PropertyValue. longs_of, bytes_of and
 * first_long_of then narrow a value, giving none unless its type and format match. The read_
 * functions chain a fresh read into one of these.
 */
#include "platform/linux/x11_property.h"

#include <X11/Xatom.h>

namespace quova::x11 {

namespace {

// Owns the buffer Xlib allocates for the reply and frees it on every return path.
struct Reply {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  ~Reply() {
    if (data) XFree(data);
  }
};

}  // namespace

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

std::optional<PropertyValue> read_value(Display* display, Window window, Atom property) {
  Reply reply;
  unsigned long remaining = 0;
  // 64 K items is far beyond any property read here; a longer one is cut.
  int status = XGetWindowProperty(display, window, property, 0, 65536, False, AnyPropertyType, &reply.type,
                                  &reply.format, &reply.count, &remaining, &reply.data);
  // A missing property comes back with type None; a failed request gives none too.
  if (status != Success || reply.type == None) return std::nullopt;
  // Format-16 data fills neither container: the value keeps only its type and format.
  PropertyValue value{reply.type, reply.format, {}, {}};
  if (reply.format == 32) {
    // Format-32 data arrives as an array of C longs, whatever their width.
    auto* items = reinterpret_cast<unsigned long*>(reply.data);
    // Each long is cut to 32 bits, the width X gives format-32 items.
    for (unsigned long i = 0; i < reply.count; ++i) value.longs.push_back(static_cast<std::uint32_t>(items[i]));
  } else if (reply.format == 8) {
    value.bytes.assign(reinterpret_cast<const char*>(reply.data), reply.count);
  }
  return value;
}

std::optional<std::vector<std::uint32_t>> longs_of(const std::optional<PropertyValue>& value, Atom type) {
  if (!value || value->type != type || value->format != 32) return std::nullopt;
  return value->longs;
}

std::optional<std::string> bytes_of(const std::optional<PropertyValue>& value, Atom type) {
  if (!value || value->type != type || value->format != 8) return std::nullopt;
  return value->bytes;
}

std::optional<std::uint32_t> first_long_of(const std::optional<PropertyValue>& value, Atom type) {
  auto items = longs_of(value, type);
  // An empty format-32 property gives none, not a zero.
  if (!items || items->empty()) return std::nullopt;
  return items->front();
}

std::optional<std::vector<std::uint32_t>> read_longs(Display* display, Window window, Atom property,
                                                     Atom type) {
  return longs_of(read_value(display, window, property), type);
}

std::optional<std::string> read_bytes(Display* display, Window window, Atom property, Atom type) {
  return bytes_of(read_value(display, window, property), type);
}

std::optional<std::uint32_t> read_long(Display* display, Window window, const char* property, Atom type) {
  // The property name is interned on each call.
  return first_long_of(read_value(display, window, atom(display, property)), type);
}

}  // namespace quova::x11
