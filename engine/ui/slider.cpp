// Sliders and scrollbars: clamped values, change events, pointer dragging and the anchors that
// show the value.
#include "engine/ui/slider.h"

#include <array>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/ui_layout.h"

namespace curbside {
namespace {

// Keeps slider and scrollbar values within their limits and turns them into anchors, and turns
// pointer positions back into values. A drag finds the track's screen rectangle, fractionAlong()
// makes a 0..1 fraction of it, and setValue() constrains, stores, moves the parts and then fires
// the event. Stored values may be out of range, since reflection writes the fields directly, so
// value() constrains again on every read. Code that changes a limit must read value() first, or it
// cannot tell whether the visible value moved.
float& along(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float along(const Rect& r, int axis, bool size) {
  return axis == 0 ? (size ? r.width : r.x) : (size ? r.height : r.y);
}
int axisOf(SliderDirection d) {
  return d == SliderDirection::leftToRight || d == SliderDirection::rightToLeft ? 0 : 1;
}
bool reversed(SliderDirection d) {
  return d == SliderDirection::rightToLeft || d == SliderDirection::topToBottom;
}

// The rectangle of the object above a part, where the part moves.
Rect parentRect(const RectTransform& part) {
  // A part without a parent has no separate track, so its own rectangle stands in.
  const Transform* parent = part.transform().parent();
  return parent ? placementOf(parent->gameObject()).rect : placementOf(part.gameObject()).rect;
}

// Where the pointer is along the track, 0 at the direction's start.
float fractionAlong(const Rect& track, Vector2 screen, SliderDirection d, float inset = 0) {
  int axis = axisOf(d);
  // The inset is cut from both ends of the track. If nothing is left, the result is 0 and the
  // division below is never reached.
  float length = along(track, axis, true) - 2 * inset;
  if (length <= 0) return 0;
  float p = axis == 0 ? screen.x : screen.y;
  float n = clamp01((p - along(track, axis, false) - inset) / length);
  // Flipped after clamping: on a track from x 100 to 300, a pointer at 150 gives 0.25 left to
  // right and 0.75 right to left.
  return reversed(d) ? 1 - n : n;
}

}  // namespace

std::span<const char* const> enumNames(SliderDirection) {
  static constexpr std::array<const char*, 4> kNames = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                        "TopToBottom"};
  return kNames;
}

// ---- Slider ----

float Slider::constrain(float v) const {
  // The bounds may be given in either order, so they are sorted before clamping.
  float low = std::min(minValue_, maxValue_), high = std::max(minValue_, maxValue_);
  if (std::isnan(v)) v = low;
  v = clamp(v, low, high);
  if (wholeNumbers_) {
    float lowest = std::ceil(low), highest = std::floor(high);
    // Clamping to whole bounds stops rounding from leaving the range: in 0.5..3.5, a value of 3.5
    // rounds to 4 and comes back to 3. A range with no whole number in it, such as 0.2..0.8, keeps
    // the unrounded value.
    if (lowest <= highest) v = clamp(std::round(v), lowest, highest);
  }
  return v;
}

float Slider::value() const {
  return constrain(value_);
}

void Slider::setValue(float v) {
  float before = value();
  value_ = constrain(v);
  showValue();
  // Compared with the constrained old value, so correcting an out-of-range stored number is not
  // itself reported as a change.
  if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) {
  value_ = constrain(v);
  showValue();
}

// The field is minValue_ or maxValue_ by reference. With 8 in 0..10, lowering the maximum to 5
// stores 5 and fires once with 5.
void Slider::changeRange(float& field, float v) {
  float before = value();
  field = v;
  value_ = value();
  showValue();
  if (value_ != before) onValueChanged.invoke(value_);
}

void Slider::setMinValue(float v) {
  changeRange(minValue_, v);
}

void Slider::setMaxValue(float v) {
  changeRange(maxValue_, v);
}

void Slider::setWholeNumbers(bool on) {
  float before = value();
  wholeNumbers_ = on;
  value_ = value();
  showValue();
  if (value_ != before) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  // Swapped bounds still work because both signs flip: 7.5 between a minimum of 10 and a maximum
  // of 0 gives -2.5 / -10 = 0.25. Equal bounds would divide by zero and return earlier.
  return clamp01((value() - minValue_) / (maxValue_ - minValue_));
}

void Slider::setNormalizedValue(float n) {
  setValue(lerpUnclamped(minValue_, maxValue_, clamp01(n)));
}

void Slider::pointerDrag(Vector2 screen) {
  Rect track = handleRect ? parentRect(*handleRect)
               : fillRect ? parentRect(*fillRect)
                          : placementOf(gameObject()).rect;
  setNormalizedValue(fractionAlong(track, screen, direction));
}

void Slider::showValue() {
  float n = normalizedValue();
  int axis = axisOf(direction);
  bool back = reversed(direction);
  if (RectTransform* fill = fillRect.get()) {
    // A reversed fill grows from the far end: n = 0.25 spans 0.75 to 1, with the handle at 0.75.
    // Anchors on the other axis are left alone.
    along(fill->anchorMin, axis) = back ? 1 - n : 0;
    along(fill->anchorMax, axis) = back ? 1 : n;
  }
  if (RectTransform* handle = handleRect.get()) {
    along(handle->anchorMin, axis) = along(handle->anchorMax, axis) = back ? 1 - n : n;
  }
}

void Slider::onEnable() {
  showValue();
}

void Slider::reflect(TypeInfo<Slider>& t) {
  t.inherits<Selectable>();
  t.field("minValue", &Slider::minValue_)
      .field("maxValue", &Slider::maxValue_)
      .field("wholeNumbers", &Slider::wholeNumbers_)
      .field("value", &Slider::value_)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("direction", &Slider::direction)
      .field("onValueChanged", &Slider::onValueChanged);
  t.operation("setValue", &Slider::setValue)
      .operation("setNormalizedValue", &Slider::setNormalizedValue);
}

// ---- Scrollbar ----

float Scrollbar::constrain(float v) const {
  if (std::isnan(v)) return 0;
  v = clamp01(v);
  if (numberOfSteps_ > 1) {
    // N steps leave N - 1 gaps between stops: with 5 steps, 0.3 * 4 = 1.2 rounds to 1 and gives
    // 0.25. Zero or one step leaves the value continuous, which also avoids dividing by zero.
    float steps = static_cast<float>(numberOfSteps_ - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

float Scrollbar::value() const {
  return constrain(value_);
}

void Scrollbar::setValue(float v) {
  float before = value();
  value_ = constrain(v);
  showValue();
  if (value_ != before) onValueChanged.invoke(value_);
}

void Scrollbar::setValueWithoutNotify(float v) {
  value_ = constrain(v);
  showValue();
}

float Scrollbar::size() const {
  return std::isnan(size_) ? 0 : clamp01(size_);
}

void Scrollbar::setSize(float s) {
  size_ = std::isnan(s) ? 0 : clamp01(s);
  showValue();
}

void Scrollbar::setNumberOfSteps(int steps) {
  float before = value();
  numberOfSteps_ = std::max(0, steps);
  // Snaps the stored value to the new steps: 0.3 with 3 steps becomes 0.5 and fires the event.
  value_ = value();
  showValue();
  if (value_ != before) onValueChanged.invoke(value_);
}

void Scrollbar::pointerDrag(Vector2 screen) {
  Rect track = handleRect ? parentRect(*handleRect) : placementOf(gameObject()).rect;
  // The handle's centre follows the pointer, so it travels the track minus its own length.
  float handle = along(track, axisOf(direction), true) * size();
  // A handle as long as its track has nowhere to go, so the value stays as it is.
  if (along(track, axisOf(direction), true) - handle <= 0) return;
  // With a 200 pixel track and size 0.2 the handle is 40 long and the inset 20, so a pointer 100
  // along gives (100 - 20) / 160 = 0.5.
  setValue(fractionAlong(track, screen, direction, handle / 2));
}

void Scrollbar::showValue() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  int axis = axisOf(direction);
  float s = size(), v = value();
  // The start moves over what the handle leaves free, so the end never passes 1: v = 0.5 and s =
  // 0.2 give anchors 0.4 and 0.6.
  float start = (reversed(direction) ? 1 - v : v) * (1 - s);
  along(handle->anchorMin, axis) = start;
  along(handle->anchorMax, axis) = start + s;
}

void Scrollbar::onEnable() {
  showValue();
}

void Scrollbar::reflect(TypeInfo<Scrollbar>& t) {
  t.inherits<Selectable>();
  t.field("value", &Scrollbar::value_)
      .field("size", &Scrollbar::size_)
      .field("numberOfSteps", &Scrollbar::numberOfSteps_)
      .field("handleRect", &Scrollbar::handleRect)
      .field("direction", &Scrollbar::direction)
      .field("onValueChanged", &Scrollbar::onValueChanged);
  t.operation("setValue", &Scrollbar::setValue).operation("setSize", &Scrollbar::setSize);
}

}  // namespace curbside
