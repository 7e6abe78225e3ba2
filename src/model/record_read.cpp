// Readers of the shared records, from a parsed value (command arguments) or
// from text (backup files, the stored desktop key).

#include <array>

#include "model/json_read.h"
#include "model/record_json.h"
#include "model/struct_reader.h"

namespace quova {

namespace {

// An enumeration: its exact lower-case name, or an object whose only key is
// the name and whose value is null ({"top": null}).
template <class E, std::size_t N>
E read_variant(const Json& value, const std::array<std::string_view, N>& names, std::string_view expected) {
  // Exact, case-sensitive match; the position found is cast to the enum, so each names table must
  // list the enumerators in declaration order. An unknown name throws unknown_variant with the
  // list of names.
  auto find = [&](const std::string& name) {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == name) return static_cast<E>(i);
    }
    throw unknown_variant(name, names);
  };
  // For example, "top" is at position 2 of kLayerNames and gives Layer::Top.
  if (value.is_string()) return find(value.get<std::string>());
  if (value.is_object()) {
    // {} and objects with two or more keys, such as {"top": null, "normal": null}, are refused.
    if (value.size() != 1) throw invalid_value(value, "map with a single key");
    auto only = value.begin();
    E variant = find(only.key());
    // The name is checked before the value, so {"bogus": 1} reports the unknown name rather than
    // the non-null value.
    if (!only.value().is_null()) throw invalid_type(only.value(), "null");
    return variant;
  }
  // Numbers, booleans, null and arrays all fail here, naming the expected enum.
  throw invalid_type(value, expected);
}

// Position is the enum value: Wallpaper 0, Normal 1, Top 2; Desktop 0, All 1, Hidden 2.
constexpr std::array<std::string_view, 3> kLayerNames{"wallpaper", "normal", "top"};
constexpr std::array<std::string_view, 3> kPlacementNames{"desktop", "all", "hidden"};

template <class T>
std::optional<T> optional_of(const Json& value, T (*read)(const Json&)) {
  // null gives none, so an optional field accepts an explicit null as well as being left out;
  // anything else must read as T.
  if (value.is_null()) return std::nullopt;
  return read(value);
}

// Every key is required, and the array form must hold all five values.
constexpr std::array<FieldReader<DesktopKey>, 5> kDesktopKeyFields{{
    {"display", true, [](DesktopKey& r, const Json& v) { r.display = read_string(v); }},
    {"uuid", true, [](DesktopKey& r, const Json& v) { r.uuid = read_string(v); }},
    {"index", true, [](DesktopKey& r, const Json& v) { r.index = read_u32(v); }},
    {"kind", true, [](DesktopKey& r, const Json& v) { r.kind = read_string(v); }},
    {"label", true, [](DesktopKey& r, const Json& v) { r.label = read_string(v); }},
}};

// Table order is the array form's order and matches note_to_json's key order. Fields not required
// keep Note{}'s none when their key is missing.
constexpr std::array<FieldReader<Note>, 24> kNoteFields{{
    {"id", true, [](Note& r, const Json& v) { r.id = read_string(v); }},
    {"boardId", false, [](Note& r, const Json& v) { r.boardId = optional_of(v, read_string); }},
    {"desktop", false, [](Note& r, const Json& v) { r.desktop = optional_of(v, desktop_key_from_value); }},
    {"placement", true, [](Note& r, const Json& v) { r.placement = placement_from_value(v); }},
    {"hidden", true, [](Note& r, const Json& v) { r.hidden = read_bool(v); }},
    {"content", true, [](Note& r, const Json& v) { r.content = read_string(v); }},
    {"plain", true, [](Note& r, const Json& v) { r.plain = read_string(v); }},
    {"doodle", true, [](Note& r, const Json& v) { r.doodle = read_string(v); }},
    {"color", true, [](Note& r, const Json& v) { r.color = read_string(v); }},
    {"pen", true, [](Note& r, const Json& v) { r.pen = read_string(v); }},
    {"ink", true, [](Note& r, const Json& v) { r.ink = read_string(v); }},
    {"textSize", true, [](Note& r, const Json& v) { r.textSize = read_string(v); }},
    {"shape", true, [](Note& r, const Json& v) { r.shape = read_string(v); }},
    {"paper", true, [](Note& r, const Json& v) { r.paper = read_string(v); }},
    {"scale", true, [](Note& r, const Json& v) { r.scale = read_f64(v); }},
    {"collapsed", true, [](Note& r, const Json& v) { r.collapsed = read_bool(v); }},
    {"x", true, [](Note& r, const Json& v) { r.x = read_f64(v); }},
    {"y", true, [](Note& r, const Json& v) { r.y = read_f64(v); }},
    {"monitor", false, [](Note& r, const Json& v) { r.monitor = optional_of(v, read_string); }},
    {"layer", false, [](Note& r, const Json& v) { r.layer = optional_of(v, layer_from_value); }},
    {"createdAt", true, [](Note& r, const Json& v) { r.createdAt = read_i64(v); }},
    {"updatedAt", true, [](Note& r, const Json& v) { r.updatedAt = read_i64(v); }},
    {"touchedAt", true, [](Note& r, const Json& v) { r.touchedAt = read_i64(v); }},
    {"deletedAt", false, [](Note& r, const Json& v) { r.deletedAt = optional_of(v, read_i64); }},
}};

// zoom and collapsed are the only board fields that are not required; in the array form all 16
// values are still needed, because the minimum length equals the table size.
constexpr std::array<FieldReader<Board>, 16> kBoardFields{{
    {"id", true, [](Board& r, const Json& v) { r.id = read_string(v); }},
    {"name", true, [](Board& r, const Json& v) { r.name = read_string(v); }},
    {"emoji", true, [](Board& r, const Json& v) { r.emoji = read_string(v); }},
    {"surface", true, [](Board& r, const Json& v) { r.surface = read_string(v); }},
    {"placement", true, [](Board& r, const Json& v) { r.placement = placement_from_value(v); }},
    {"desktop", false, [](Board& r, const Json& v) { r.desktop = optional_of(v, desktop_key_from_value); }},
    {"layer", true, [](Board& r, const Json& v) { r.layer = layer_from_value(v); }},
    {"x", true, [](Board& r, const Json& v) { r.x = read_f64(v); }},
    {"y", true, [](Board& r, const Json& v) { r.y = read_f64(v); }},
    {"w", true, [](Board& r, const Json& v) { r.w = read_f64(v); }},
    {"h", true, [](Board& r, const Json& v) { r.h = read_f64(v); }},
    {"zoom", false, [](Board& r, const Json& v) { r.zoom = read_f64(v); }},
    {"collapsed", false, [](Board& r, const Json& v) { r.collapsed = read_bool(v); }},
    {"sort", true, [](Board& r, const Json& v) { r.sort = read_i64(v); }},
    {"createdAt", true, [](Board& r, const Json& v) { r.createdAt = read_i64(v); }},
    {"updatedAt", true, [](Board& r, const Json& v) { r.updatedAt = read_i64(v); }},
}};

// Every link field is required, so a link with a key left out fails with its first missing key in
// table order.
constexpr std::array<FieldReader<Link>, 6> kLinkFields{{
    {"id", true, [](Link& r, const Json& v) { r.id = read_string(v); }},
    {"boardId", true, [](Link& r, const Json& v) { r.boardId = read_string(v); }},
    {"a", true, [](Link& r, const Json& v) { r.a = read_string(v); }},
    {"b", true, [](Link& r, const Json& v) { r.b = read_string(v); }},
    {"color", true, [](Link& r, const Json& v) { r.color = read_string(v); }},
    {"createdAt", true, [](Link& r, const Json& v) { r.createdAt = read_i64(v); }},
}};

}  // namespace

Layer layer_from_value(const Json& value) { return read_variant<Layer>(value, kLayerNames, "enum Layer"); }

Placement placement_from_value(const Json& value) {
  return read_variant<Placement>(value, kPlacementNames, "enum Placement");
}

DesktopKey desktop_key_from_value(const Json& value) {
  // The minimum array length equals the table size, so an array here must hold exactly five
  // values.
  return read_struct(value, DesktopKey{}, {"struct DesktopKey", 5}, kDesktopKeyFields);
}

Note note_from_value(const Json& value) {
  // Same rule: an array note must give all 24 values, nulls included for the optional ones.
  return read_struct(value, Note{}, {"struct Note", 24}, kNoteFields);
}

Board board_from_value(const Json& value) {
  // zoom and collapsed may be missing: Board{} holds 1.0 and false for them.
  return read_struct(value, Board{}, {"struct Board", 16}, kBoardFields);
}

Link link_from_value(const Json& value) {
  return read_struct(value, Link{}, {"struct Link", 6}, kLinkFields);
}

// Parsing the text first lets parse_json_text reject a known key given twice, which a value
// already parsed into an object can no longer show.
Note note_from_text(std::string_view text) { return note_from_value(parse_json_text(text)); }

Board board_from_text(std::string_view text) { return board_from_value(parse_json_text(text)); }

Link link_from_text(std::string_view text) { return link_from_value(parse_json_text(text)); }

DesktopKey desktop_key_from_text(std::string_view text) {
  return desktop_key_from_value(parse_json_text(text));
}

std::optional<DesktopKey> desktop_key_from_json(const std::optional<std::string>& text) {
  // No text means no desktop, without any attempt to parse.
  if (!text) return std::nullopt;
  try {
    return desktop_key_from_text(*text);
  } catch (const std::exception&) {
    // A row is never refused for its desktop text: an unreadable one means no desktop.
    return std::nullopt;
  }
}

}  // namespace quova
