// Canvas (a screen-space root of UI, scaled from a reference resolution), CanvasGroup (alpha and
// pointer rules for a subtree) and RectMask (clips a subtree to a rectangle).
#pragma once

#include "engine/core/vector.h"
#include "engine/scene/named_enum_traits.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

enum class CanvasScaleMode { constantPixelSize, scaleWithScreenSize };
std::span<const char* const> enumNames(CanvasScaleMode);
template <>
struct FieldTraits<CanvasScaleMode> : NamedEnumTraits<CanvasScaleMode> {};

// Covers the whole screen; canvases draw in sortingOrder, equal orders in scene order, and later
// ones cover earlier ones. A Canvas below another canvas adds nothing.
class Canvas : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::scaleWithScreenSize;
  Vector2 referenceResolution{1920, 1080};
  // 0 follows the width, 1 the height, in between blends them on a log scale.
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1;  // constantPixelSize only
  int sortingOrder = 0;

  // Pixels per UI unit on a screen of that size.
  float scaleFor(Vector2 screen) const;
  float currentScale() const;

  static void reflect(TypeInfo<Canvas>& t);
};

// Nested groups multiply alpha and combine the flags, unless a group ignores its parents.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;    // false: widgets below still catch the pointer but do nothing
  bool blocksRaycasts = true;  // false: the pointer passes through to what lies below
  bool ignoreParentGroups = false;

  void setAlpha(float a) { alpha = a; }

  static void reflect(TypeInfo<CanvasGroup>& t);
};

// Its descendants draw and catch the pointer only inside its rectangle (a scroll view's window).
class RectMask : public Behaviour {
 public:
  static void reflect(TypeInfo<RectMask>& t);
};

}  // namespace curbside
