// Slider (a value between two bounds, dragged along its track) and Scrollbar (a 0..1 position
// with a handle of some size).
#pragma once

#include "engine/ui/selectable.h"

namespace curbside {

enum class SliderDirection { leftToRight, rightToLeft, bottomToTop, topToBottom };
std::span<const char* const> enumNames(SliderDirection);
template <>
struct FieldTraits<SliderDirection> : NamedEnumTraits<SliderDirection> {};

class Slider : public Selectable {
 public:
  // The slider moves the fill's far anchor and the handle's anchors to show the value; a press
  // or drag on the track (the handle's parent, else the fill's parent, else the slider) sets it.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::leftToRight;
  Event<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // Changing the bounds or rounding clamps the value again, firing onValueChanged if it moves.
  void setMinValue(float v);
  void setMaxValue(float v);
  void setWholeNumbers(bool on);

  // Always inside the bounds (and whole when wholeNumbers is on), whatever was stored.
  float value() const;
  // Fires onValueChanged once, only when the value actually changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float n);

  void onEnable() override;

  static void reflect(TypeInfo<Slider>& t);

 protected:
  void pointerDown(Vector2 screen) override { pointerDrag(screen); }
  void pointerDrag(Vector2 screen) override;
  bool dragsItself() const override { return true; }

 private:
  float constrain(float v) const;
  void changeRange(float& field, float v);
  void showValue();
  float minValue_ = 0, maxValue_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
};

class Scrollbar : public Selectable {
 public:
  Ref<RectTransform> handleRect;  // its parent is the track
  SliderDirection direction = SliderDirection::leftToRight;
  Event<float> onValueChanged;

  // 0..1, stepped when numberOfSteps > 1.
  float value() const;
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // The handle's share of the track, 0..1.
  float size() const;
  void setSize(float s);
  int numberOfSteps() const { return numberOfSteps_; }
  void setNumberOfSteps(int steps);

  void onEnable() override;

  static void reflect(TypeInfo<Scrollbar>& t);

 protected:
  void pointerDown(Vector2 screen) override { pointerDrag(screen); }
  void pointerDrag(Vector2 screen) override;
  bool dragsItself() const override { return true; }

 private:
  float constrain(float v) const;
  void showValue();
  float value_ = 0, size_ = 0.2f;
  int numberOfSteps_ = 0;
};

}  // namespace curbside
