#pragma once
// The records every subsystem passes around. Plain values: no behaviour here;
// their JSON forms are in record_json.h and their rows in store/.

#include <cstdint>
#include <optional>
#include <string>

namespace quova {

enum class Layer { Wallpaper, Normal, Top };
enum class Placement { Desktop, All, Hidden };

// Names one virtual desktop. All five fields are required.
struct DesktopKey {
  std::string display;
  std::string uuid;
  std::uint32_t index = 0;
  std::string kind;
  std::string label;

  bool operator==(const DesktopKey&) const = default;
};

struct Note {
  std::string id;
  std::optional<std::string> boardId;
  std::optional<DesktopKey> desktop;
  Placement placement = Placement::Desktop;
  bool hidden = false;
  std::string content;
  std::string plain;
  std::string doodle;
  std::string color;
  std::string pen;
  std::string ink;
  std::string textSize;
  std::string shape;
  std::string paper;
  double scale = 1.0;
  bool collapsed = false;
  double x = 0;
  double y = 0;
  std::optional<std::string> monitor;
  std::optional<Layer> layer;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t touchedAt = 0;
  std::optional<std::int64_t> deletedAt;

  bool operator==(const Note&) const = default;
};

struct Board {
  std::string id;
  std::string name;
  std::string emoji;
  std::string surface;
  Placement placement = Placement::Desktop;
  std::optional<DesktopKey> desktop;
  Layer layer = Layer::Wallpaper;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double zoom = 1.0;
  bool collapsed = false;
  std::int64_t sort = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  bool operator==(const Board&) const = default;
};

struct Link {
  std::string id;
  std::string boardId;
  std::string a;
  std::string b;
  std::string color;
  std::int64_t createdAt = 0;

  bool operator==(const Link&) const = default;
};

// Lower-case names: "wallpaper", "normal", "top" / "desktop", "all", "hidden".
const char* layer_name(Layer layer);
const char* placement_name(Placement placement);

}  // namespace quova
