// Scroll views: moving the content within its window, and keeping scrollbars in step.
#include "engine/ui/scroll_rect.h"

#include "engine/scene/game_object.h"
#include "engine/ui/ui_layout.h"

namespace curbside {
namespace {

// Moves a scroll view's content by changing its anchoredPosition, and keeps scrollbars and content
// in agreement. Positions are compared as screen rectangles in pixels, and every move ends in
// moveContent, which converts it to units. Drags and wheel steps are clamped so that the content
// keeps covering the view. Once per lateUpdate, syncBar decides for each bar whether it leads the
// content or follows it.
constexpr float kFitSlack = 0.01f;  // pixels of overhang that do not make an axis scrollable

// Returns a reference so that the axis loops can write a component as well as read it.
float& along(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float lowEdge(const Rect& r, int axis) {
  return axis == 0 ? r.xMin() : r.yMin();
}
float highEdge(const Rect& r, int axis) {
  return axis == 0 ? r.xMax() : r.yMax();
}
float extent(const Rect& r, int axis) {
  return axis == 0 ? r.width : r.height;
}

}  // namespace

Rect ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return placementOf(v->gameObject()).rect;
  return placementOf(gameObject()).rect;
}

Rect ScrollRect::contentRect() const {
  RectTransform* c = content.get();
  return c ? placementOf(c->gameObject()).rect : Rect{};
}

Vector2 ScrollRect::normalizedPosition() const {
  Rect view = viewRect(), body = contentRect();
  Vector2 n;
  for (int axis = 0; axis < 2; ++axis) {
    float hidden = extent(body, axis) - extent(view, axis);
    // The position is the part hidden below or to the left, over all that is hidden. A view from
    // 100 to 300 over content from -100 to 500 hides 400, of which 200 lies below, giving 0.5.
    along(n, axis) =
        hidden > kFitSlack ? clamp01((lowEdge(view, axis) - lowEdge(body, axis)) / hidden) : 0;
  }
  return n;
}

void ScrollRect::setNormalizedPosition(Vector2 n) {
  Rect view = viewRect(), body = contentRect();
  Vector2 move;
  for (int axis = 0; axis < 2; ++axis) {
    float hidden = extent(body, axis) - extent(view, axis);
    if (hidden <= kFitSlack) continue;
    // Inverts normalizedPosition: in that example 0.5 puts the content's low edge at 100 - 0.5 *
    // 400 = -100.
    float wantedLow = lowEdge(view, axis) - clamp01(along(n, axis)) * hidden;
    along(move, axis) = wantedLow - lowEdge(body, axis);
  }
  moveContent(move);
}

void ScrollRect::setHorizontalNormalizedPosition(float n) {
  // The other axis is read and written back so that it stays where it is.
  setNormalizedPosition({n, normalizedPosition().y});
}

void ScrollRect::setVerticalNormalizedPosition(float n) {
  setNormalizedPosition({normalizedPosition().x, n});
}

void ScrollRect::moveContent(Vector2 pixels) {
  RectTransform* c = content.get();
  if (!c || (pixels.x == 0 && pixels.y == 0)) return;
  const Transform* parent = c->transform().parent();
  // The content's offset is in its parent's units, so the parent's scale converts the pixels, not
  // the content's own.
  Vector2 scale = parent ? placementOf(parent->gameObject()).scale : Vector2{1, 1};
  if (scale.x != 0) c->anchoredPosition.x += pixels.x / scale.x;
  if (scale.y != 0) c->anchoredPosition.y += pixels.y / scale.y;
}

void ScrollRect::clampContent() {
  Rect view = viewRect(), body = contentRect();
  Vector2 move;
  for (int axis = 0; axis < 2; ++axis) {
    if (extent(body, axis) - extent(view, axis) <= kFitSlack) continue;
    // The content is longer than the view here, so a gap can be open at one end only and one
    // correction closes it.
    if (lowEdge(body, axis) > lowEdge(view, axis))
      along(move, axis) = lowEdge(view, axis) - lowEdge(body, axis);
    else if (highEdge(body, axis) < highEdge(view, axis))
      along(move, axis) = highEdge(view, axis) - highEdge(body, axis);
  }
  moveContent(move);
}

void ScrollRect::dragBy(Vector2 pixels) {
  Rect view = viewRect(), body = contentRect();
  const bool allowed[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    // Cancels movement on a disabled axis, or on one with nothing hidden, before anything moves.
    if (!allowed[axis] || extent(body, axis) - extent(view, axis) <= kFitSlack)
      along(pixels, axis) = 0;
  }
  moveContent(pixels);
  // Must follow the move, since it reads the new rectangles to pull back any overshoot.
  clampContent();
}

void ScrollRect::scrollBy(float notches) {
  RectTransform* c = content.get();
  if (!c || notches == 0) return;
  const Transform* parent = c->transform().parent();
  Vector2 scale = parent ? placementOf(parent->gameObject()).scale : Vector2{1, 1};
  // Vertical wins when both axes are enabled. With y up, a positive notch moves the content down,
  // or right when only horizontal is enabled. The scale makes pixels of the units for dragBy, and
  // moveContent divides it out again.
  if (vertical)
    dragBy({0, -notches * scrollSensitivity * scale.y});
  else if (horizontal)
    dragBy({notches * scrollSensitivity * scale.x, 0});
}

// A negative lastSeen means the bar has not been set yet, so the first call takes the position
// from the content and ignores the bar's initial value.
void ScrollRect::syncBar(Scrollbar* bar, int axis, float& lastSeen) {
  if (!bar) return;
  // A bar moved since we last set it (by a drag or by game code) moves the content.
  if (lastSeen >= 0 && bar->value() != lastSeen) {
    Vector2 n = normalizedPosition();
    along(n, axis) = bar->value();
    setNormalizedPosition(n);
  }
  // Read after the content may have moved above, so the bar shows the result.
  Rect view = viewRect(), body = contentRect();
  float length = extent(body, axis);
  // The handle covers the visible share: a view of 200 over content of 600 gives a third, and
  // empty content gives a full bar.
  bar->setSize(length > 0 ? clamp01(extent(view, axis) / length) : 1);
  Vector2 n = normalizedPosition();
  bar->setValue(along(n, axis));
  // Remembers what the bar reports rather than what it was given, so a value it adjusted is not
  // mistaken for a user's move next time.
  lastSeen = bar->value();
}

void ScrollRect::lateUpdate() {
  syncBar(horizontalScrollbar.get(), 0, lastHorizontalBar_);
  syncBar(verticalScrollbar.get(), 1, lastVerticalBar_);
}

void ScrollRect::reflect(TypeInfo<ScrollRect>& t) {
  t.field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .field("verticalScrollbar", &ScrollRect::verticalScrollbar)
      .field("scrollSensitivity", &ScrollRect::scrollSensitivity);
  t.operation("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
      .operation("setVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
}

}  // namespace curbside
