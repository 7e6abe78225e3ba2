/*
 * Reads partial updates for notes and boards from JSON. Each patch is read by read_struct, driven
 * by a constant table of field readers. In those readers, null means the same as an absent field,
 * except for a note's layer, where null clears it. The *_field_id functions give a key's 1-based
 * position in its table.
 */
#include "model/patches.h"

#include <array>

#include "model/json_read.h"
#include "model/struct_reader.h"

namespace quova {

namespace {

// In a patch, null is the same as leaving a field out; only a NotePatch's layer
// gives null a meaning of its own (clear).
std::optional<std::string> optional_text(const Json& v) {
  // A patch therefore cannot set text to null. Any other non-string value still throws "invalid
  // type ... expected a string".
  if (v.is_null()) return std::nullopt;
  return read_string(v);
}

// This is the same null-as-absent rule for enum fields, with the enum's own reader passed in, so a
// bad name still fails inside that reader.
template <class T>
std::optional<T> optional_enum(const Json& v, T (*read)(const Json&)) {
  if (v.is_null()) return std::nullopt;
  return read(v);
}

// Absent keys never reach this reader, so a note patch has three layer outcomes: absent, clear, or
// set.
LayerChange layer_change(const Json& v) {
  if (v.is_null()) return LayerChange::clear();
  return LayerChange::set(layer_from_value(v));
}

// The order here is the field numbering. field_number uses position plus one, so "content" is 1
// and "layer" is 10. Reordering these entries changes every id after the moved one.
constexpr std::array<FieldReader<NotePatch>, 10> kNotePatchFields{{
    {"content", false, [](NotePatch& p, const Json& v) { p.content = optional_text(v); }},
    {"plain", false, [](NotePatch& p, const Json& v) { p.plain = optional_text(v); }},
    {"doodle", false, [](NotePatch& p, const Json& v) { p.doodle = optional_text(v); }},
    {"color", false, [](NotePatch& p, const Json& v) { p.color = optional_text(v); }},
    {"pen", false, [](NotePatch& p, const Json& v) { p.pen = optional_text(v); }},
    {"ink", false, [](NotePatch& p, const Json& v) { p.ink = optional_text(v); }},
    {"textSize", false, [](NotePatch& p, const Json& v) { p.textSize = optional_text(v); }},
    {"shape", false, [](NotePatch& p, const Json& v) { p.shape = optional_text(v); }},
    {"paper", false, [](NotePatch& p, const Json& v) { p.paper = optional_text(v); }},
    {"layer", false, [](NotePatch& p, const Json& v) { p.layer = layer_change(v); }},
}};

// Unlike a note, a board's layer treats null as no change, because optional_enum maps null to
// nullopt.
constexpr std::array<FieldReader<BoardPatch>, 5> kBoardPatchFields{{
    {"name", false, [](BoardPatch& p, const Json& v) { p.name = optional_text(v); }},
    {"emoji", false, [](BoardPatch& p, const Json& v) { p.emoji = optional_text(v); }},
    {"surface", false, [](BoardPatch& p, const Json& v) { p.surface = optional_text(v); }},
    {"layer", false, [](BoardPatch& p, const Json& v) { p.layer = optional_enum(v, layer_from_value); }},
    {"placement", false,
     [](BoardPatch& p, const Json& v) { p.placement = optional_enum(v, placement_from_value); }},
}};

// For example, "emoji" in the board table gives 2, and a key in neither table gives nullopt.
template <class R, std::size_t N>
std::optional<int> field_number(const std::array<FieldReader<R>, N>& fields, const std::string& key) {
  if (auto i = field_index(fields, key)) return static_cast<int>(*i) + 1;
  return std::nullopt;
}

}  // namespace

NotePatch note_patch_from_value(const Json& value) {
  // The array form may leave out the last slot (the layer), never a text slot.
  return read_struct(value, NotePatch{}, {"struct NotePatch", 9}, kNotePatchFields);
}

BoardPatch board_patch_from_value(const Json& value) {
  return read_struct(value, BoardPatch{}, {"struct BoardPatch", 5}, kBoardPatchFields);
}

std::optional<int> note_patch_field_id(const std::string& key) { return field_number(kNotePatchFields, key); }

std::optional<int> board_patch_field_id(const std::string& key) {
  return field_number(kBoardPatchFields, key);
}

}  // namespace quova
