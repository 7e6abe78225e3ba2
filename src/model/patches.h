#pragma once
// Partial updates taken by update_note and update_board.

#include <optional>
#include <string>

#include "model/record_json.h"
#include "model/records.h"

namespace quova {

// The layer of a NotePatch has three states: left out, cleared (null: follow
// the default layer again), or set.
struct LayerChange {
  enum class Kind { Unchanged, Clear, Set } kind = Kind::Unchanged;
  Layer value = Layer::Wallpaper;

  static LayerChange clear() { return {Kind::Clear, Layer::Wallpaper}; }
  static LayerChange set(Layer l) { return {Kind::Set, l}; }
  bool given() const { return kind != Kind::Unchanged; }
  bool operator==(const LayerChange&) const = default;
};

struct NotePatch {
  std::optional<std::string> content;
  std::optional<std::string> plain;
  std::optional<std::string> doodle;
  std::optional<std::string> color;
  std::optional<std::string> pen;
  std::optional<std::string> ink;
  std::optional<std::string> textSize;
  std::optional<std::string> shape;
  std::optional<std::string> paper;
  LayerChange layer;

  bool operator==(const NotePatch&) const = default;
};

struct BoardPatch {
  std::optional<std::string> name;
  std::optional<std::string> emoji;
  std::optional<std::string> surface;
  std::optional<Layer> layer;
  std::optional<Placement> placement;

  bool operator==(const BoardPatch&) const = default;
};

// Throw Error with the reader's text ("invalid type: null, expected struct NotePatch", ...).
NotePatch note_patch_from_value(const Json& value);
BoardPatch board_patch_from_value(const Json& value);

// Field number (1-based, the table's order) of a key, or none ("ignore").
std::optional<int> note_patch_field_id(const std::string& key);
std::optional<int> board_patch_field_id(const std::string& key);

}  // namespace quova
