/*
 * Gives Layer and Placement their lower-case names; a value matching no case falls through the
 * switch to the first enumerator's name, "wallpaper" or "desktop".
 */
#include "model/records.h"

namespace quova {

const char* layer_name(Layer layer) {
  switch (layer) {
    case Layer::Normal:
      return "normal";
    case Layer::Top:
      return "top";
    case Layer::Wallpaper:
      break;
  }
  return "wallpaper";
}

const char* placement_name(Placement placement) {
  switch (placement) {
    case Placement::All:
      return "all";
    case Placement::Hidden:
      return "hidden";
    case Placement::Desktop:
      break;
  }
  return "desktop";
}

}  // namespace quova
