// ScrollRect: a window (the viewport) onto larger content that the pointer drags and the wheel
// scrolls, kept in step with optional scrollbars.
#pragma once

#include "engine/ui/slider.h"

namespace curbside {

class ScrollRect : public Behaviour {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // unset: the scroll rect's own rectangle
  bool horizontal = true;
  bool vertical = true;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  // Units the content moves per wheel notch.
  float scrollSensitivity = 20;

  // 0..1 per axis: 0 shows the content's left or bottom edge, 1 its right or top edge. An axis
  // whose content fits in the view reads 0 and does not move.
  Vector2 normalizedPosition() const;
  void setNormalizedPosition(Vector2 n);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setHorizontalNormalizedPosition(float n);
  void setVerticalNormalizedPosition(float n);

  // Pointer routing: the content follows a drag of that many pixels, staying over the view.
  void dragBy(Vector2 pixels);
  // Wheel notches away from the user show earlier content (higher up, or further left).
  void scrollBy(float notches);

  // Applies scrollbar moves to the content, then shows the content's position on the bars.
  void lateUpdate() override;

  Rect viewRect() const;
  Rect contentRect() const;

  static void reflect(TypeInfo<ScrollRect>& t);

 private:
  void moveContent(Vector2 pixels);
  void clampContent();
  void syncBar(Scrollbar* bar, int axis, float& lastSeen);
  float lastHorizontalBar_ = -1, lastVerticalBar_ = -1;
};

}  // namespace curbside
