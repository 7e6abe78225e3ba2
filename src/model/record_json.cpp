// Writers of the shared records: every key in declaration order, an absent
// optional value as null.

#include "model/record_json.h"

namespace quova {

namespace {

// An absent value becomes JSON null rather than a missing key, so every record always carries all
// of its keys.
template <class T, class F>
Json or_null(const std::optional<T>& value, F to_json) {
  return value ? to_json(*value) : Json(nullptr);
}

// Wraps a string in a named function so that it can be passed to or_null as its writer, the same
// way desktop_key_to_json and layer_to_json are.
Json text(const std::string& s) { return Json(s); }

}  // namespace

Json layer_to_json(Layer layer) { return Json(layer_name(layer)); }

Json placement_to_json(Placement placement) { return Json(placement_name(placement)); }

// Keys go in the same order as the reader's field table, so the values taken in this order also
// read back through the array form.
Json desktop_key_to_json(const DesktopKey& key) {
  Json j = Json::object();
  j["display"] = key.display;
  j["uuid"] = key.uuid;
  j["index"] = key.index;
  j["kind"] = key.kind;
  j["label"] = key.label;
  return j;
}

Json note_to_json(const Note& note) {
  Json j = Json::object();
  j["id"] = note.id;
  j["boardId"] = or_null(note.boardId, text);
  j["desktop"] = or_null(note.desktop, desktop_key_to_json);
  j["placement"] = placement_to_json(note.placement);
  j["hidden"] = note.hidden;
  j["content"] = note.content;
  j["plain"] = note.plain;
  j["doodle"] = note.doodle;
  j["color"] = note.color;
  j["pen"] = note.pen;
  j["ink"] = note.ink;
  j["textSize"] = note.textSize;
  j["shape"] = note.shape;
  j["paper"] = note.paper;
  j["scale"] = note.scale;
  j["collapsed"] = note.collapsed;
  j["x"] = note.x;
  j["y"] = note.y;
  j["monitor"] = or_null(note.monitor, text);
  j["layer"] = or_null(note.layer, layer_to_json);
  j["createdAt"] = note.createdAt;
  j["updatedAt"] = note.updatedAt;
  j["touchedAt"] = note.touchedAt;
  // Written without or_null but with the same result: null while the note is not deleted.
  j["deletedAt"] = note.deletedAt ? Json(*note.deletedAt) : Json(nullptr);
  return j;
}

Json board_to_json(const Board& board) {
  Json j = Json::object();
  j["id"] = board.id;
  j["name"] = board.name;
  j["emoji"] = board.emoji;
  j["surface"] = board.surface;
  j["placement"] = placement_to_json(board.placement);
  j["desktop"] = or_null(board.desktop, desktop_key_to_json);
  // A board's layer is always present, unlike a note's, which is null when it follows the default
  // layer.
  j["layer"] = layer_to_json(board.layer);
  j["x"] = board.x;
  j["y"] = board.y;
  j["w"] = board.w;
  j["h"] = board.h;
  j["zoom"] = board.zoom;
  j["collapsed"] = board.collapsed;
  j["sort"] = board.sort;
  j["createdAt"] = board.createdAt;
  j["updatedAt"] = board.updatedAt;
  return j;
}

Json link_to_json(const Link& link) {
  Json j = Json::object();
  j["id"] = link.id;
  j["boardId"] = link.boardId;
  j["a"] = link.a;
  j["b"] = link.b;
  j["color"] = link.color;
  j["createdAt"] = link.createdAt;
  return j;
}

}  // namespace quova
