// RectTransform and the alignment and padding value types.
#include "engine/ui/rect_transform.h"

#include <array>

#include "engine/scene/game_object.h"
#include "engine/ui/ui_layout.h"

namespace curbside {

// Lists the anchor names in the order of the TextAnchor values, and answers where a rectangle is
// and how large. Both queries ask placementOf afresh and store nothing, so repeated calls repeat
// that work.
std::span<const char* const> enumNames(TextAnchor) {
  static constexpr std::array<const char*, 9> kNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                        "LowerLeft",  "LowerCenter",  "LowerRight"};
  return kNames;
}

void Padding::reflect(TypeInfo<Padding>& t) {
  t.field("left", &Padding::left)
      .field("right", &Padding::right)
      .field("top", &Padding::top)
      .field("bottom", &Padding::bottom);
}

Rect RectTransform::screenRect() const {
  return placementOf(gameObject()).rect;
}

Vector2 RectTransform::size() const {
  UiPlacement placed = placementOf(gameObject());
  // Dividing by the scale turns pixels back into units: 200 pixels at a scale of 2 are 100 units.
  // An axis with zero scale reads 0.
  return {placed.scale.x != 0 ? placed.rect.width / placed.scale.x : 0,
          placed.scale.y != 0 ? placed.rect.height / placed.scale.y : 0};
}

void RectTransform::reflect(TypeInfo<RectTransform>& t) {
  t.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("anchoredPosition", &RectTransform::anchoredPosition);
}

}  // namespace curbside
