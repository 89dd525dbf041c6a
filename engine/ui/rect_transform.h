// RectTransform: a UI object's rectangle relative to its parent's (anchors, pivot, size, offset),
// plus the alignment and padding value types layouts and texts share.
//
// Screen rectangles are in pixels with the origin at the bottom-left and y up, like pointer
// positions. Sizes and offsets are in UI units; a canvas turns units into pixels by its scale.
#pragma once

#include <span>

#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/scene/named_enum_traits.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// Where content sits in a box; scene files may write the names ("MiddleCenter").
enum class TextAnchor {
  upperLeft,
  upperCenter,
  upperRight,
  middleLeft,
  middleCenter,
  middleRight,
  lowerLeft,
  lowerCenter,
  lowerRight,
};
std::span<const char* const> enumNames(TextAnchor);
template <>
struct FieldTraits<TextAnchor> : NamedEnumTraits<TextAnchor> {};
// 0, 0.5 or 1 across (from the left) and down (from the top).
inline Vector2 alignmentFraction(TextAnchor a) {
  int i = static_cast<int>(a);
  return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

struct Padding {
  int left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return static_cast<float>(left + right); }
  float vertical() const { return static_cast<float>(top + bottom); }
  static void reflect(TypeInfo<Padding>& t);
};

class RectTransform : public Component {
 public:
  // Fractions of the parent's rectangle: equal anchors pin a point, different ones stretch.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  // The point of this rectangle, as a fraction of its size, that sits at the anchors + offset.
  Vector2 pivot{0.5f, 0.5f};
  // Size beyond the anchors' span, in units (the whole size when the anchors meet).
  Vector2 sizeDelta{100, 100};
  // Offset of the pivot from the anchor point, in units.
  Vector2 anchoredPosition;

  // Where this object is on screen now, in pixels; computed from its canvas down, so it always
  // reflects the current hierarchy, layouts and screen size.
  Rect screenRect() const;
  // The same rectangle in UI units.
  Vector2 size() const;

  static void reflect(TypeInfo<RectTransform>& t);
};

}  // namespace curbside
