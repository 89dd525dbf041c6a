// Canvas scaling, canvas groups and masks.
#include "engine/ui/canvas.h"

#include <array>
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/ui/ui_layout.h"

namespace curbside {

// Works out how many pixels one UI unit covers, and lists the fields of the canvas, group and mask
// components for the type registry. The arithmetic is all in scaleFor, which depends only on its
// argument and the canvas's fields, while currentScale feeds it the present screen size. Settings
// that cannot give a usable scale fall back to 1.
std::span<const char* const> enumNames(CanvasScaleMode) {
  static constexpr std::array<const char*, 2> kNames = {"ConstantPixelSize", "ScaleWithScreenSize"};
  return kNames;
}

float Canvas::scaleFor(Vector2 screen) const {
  if (scaleMode == CanvasScaleMode::constantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  // A zero or negative size has no finite logarithm, so it must be caught before the blend.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  // Blending the logarithms keeps the scale fair: twice as wide and half as high gives 1.
  float logWidth = std::log2(screen.x / referenceResolution.x);
  float logHeight = std::log2(screen.y / referenceResolution.y);
  // With a 1920x1080 reference, a 3840x1080 screen gives logarithms 1 and 0; matched at 0.5 the
  // scale is about 1.41.
  return std::exp2(lerp(logWidth, logHeight, matchWidthOrHeight));
}

float Canvas::currentScale() const {
  return scaleFor(uiScreenSize());
}

void Canvas::reflect(TypeInfo<Canvas>& t) {
  t.field("scaleMode", &Canvas::scaleMode)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("scaleFactor", &Canvas::scaleFactor)
      .field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasGroup::reflect(TypeInfo<CanvasGroup>& t) {
  t.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  t.operation("setAlpha", &CanvasGroup::setAlpha);
}

void RectMask::reflect(TypeInfo<RectMask>&) {}

}  // namespace curbside
