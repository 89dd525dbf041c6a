// UiParts: an object's UI components sorted by kind. Each concrete component type is sorted
// with dynamic_cast once and remembered, so walking a large UI every frame costs one lookup per
// component instead of a failed cast per kind looked for.
#pragma once

namespace curbside {

class GameObject;
class RectTransform;
class Canvas;
class LayoutGroup;
class ContentSizeFitter;
class Graphic;
class Image;
class Text;
class Selectable;
class ScrollRect;

// The first of each kind; behaviours only while enabled.
struct UiParts {
  RectTransform* rect = nullptr;
  Canvas* canvas = nullptr;
  LayoutGroup* layout = nullptr;
  ContentSizeFitter* fitter = nullptr;
  Graphic* graphic = nullptr;  // the image or the text
  Image* image = nullptr;
  Text* text = nullptr;
  Selectable* selectable = nullptr;
  ScrollRect* scrollRect = nullptr;
  bool masks = false;      // an enabled RectMask
  bool hasGroups = false;  // at least one enabled CanvasGroup
};
UiParts uiPartsOf(const GameObject& object);

}  // namespace curbside
