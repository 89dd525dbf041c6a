// The on-screen driving controls: steering wheel, left and right buttons, throttle and brake
// pedals, and the switch that shows the wheel or the buttons by the steering-wheel mode.
//
// Each control is a widget the UI routes a pointer to, so every finger keeps the control it
// pressed: one thumb steers on the left while the other holds a pedal on the right. A control
// needs a raycast-target Image on its object to catch presses.
#pragma once

#include <span>

#include "engine/scene/named_enum_traits.h"
#include "engine/ui/selectable.h"
#include "game/vehicle/driving_input.h"

namespace curbside {

// The base of the on-screen driving controls: held by a finger, it adds its input.
class TouchDrivingControl : public Selectable, public DrivingInputSource {
 public:
  ~TouchDrivingControl() override;
  void onEnable() override;
  void onDisable() override;

  static void reflect(TypeInfo<TouchDrivingControl>& t);

 protected:
  // Held by a finger or the mouse; false while the control is off.
  bool held() const { return isPressed() && isActiveAndEnabled(); }
};

// The on-screen steering wheel: drag round its centre to turn; it springs back to the centre when
// released. Counts only in steering-wheel mode.
class SteeringWheel : public TouchDrivingControl {
 public:
  float maxAngle = 135;     // turn of the wheel for full lock, degrees
  float returnSpeed = 540;  // degrees per second back to the centre once released

  // -1 full left .. 1 full right.
  float steer() const { return maxAngle > 0 ? clamp(angle_ / maxAngle, -1.0f, 1.0f) : 0.0f; }
  // Degrees, clockwise on screen.
  float angle() const { return angle_; }

  void update() override;
  void onDisable() override;
  void contribute(DrivingInput& input) const override;

  static void reflect(TypeInfo<SteeringWheel>& t);

 protected:
  bool dragsItself() const override { return true; }
  void pointerDown(Vector2 screen) override;
  void pointerDrag(Vector2 screen) override;

 private:
  // The finger's angle about the centre, or false when it is too near the centre to tell.
  bool fingerAngle(Vector2 screen, float& degrees) const;
  void showAngle();
  float angle_ = 0;
  float lastFinger_ = 0;
  bool tracking_ = false;
};

// An on-screen left or right button: steers fully one way while held. Counts only when
// steering-wheel mode is off.
class SteerButton : public TouchDrivingControl {
 public:
  int direction = 1;  // -1 left, 1 right

  void contribute(DrivingInput& input) const override;

  static void reflect(TypeInfo<SteerButton>& t);
};

enum class PedalKind { throttle, brake };
std::span<const char* const> enumNames(PedalKind);
template <>
struct FieldTraits<PedalKind> : NamedEnumTraits<PedalKind> {};

// An on-screen throttle or brake pedal, pressed while held.
class Pedal : public TouchDrivingControl {
 public:
  PedalKind kind = PedalKind::throttle;

  void contribute(DrivingInput& input) const override;

  static void reflect(TypeInfo<Pedal>& t);
};

// Shows the steering wheel in steering-wheel mode and the buttons otherwise, following the
// mode as it changes.
class SteeringControls : public Behaviour {
 public:
  Ref<GameObject> wheel;
  Ref<GameObject> buttons;

  void onEnable() override;
  void update() override;
  // Shows the right one now.
  void refresh();

  static void reflect(TypeInfo<SteeringControls>& t);
};

// The controls built in code on a canvas: the wheel or the buttons at the bottom left, the
// brake and throttle pedals at the bottom right.
struct TouchControlSet {
  SteeringControls* switcher = nullptr;
  SteeringWheel* wheel = nullptr;
  SteerButton* left = nullptr;
  SteerButton* right = nullptr;
  Pedal* brake = nullptr;
  Pedal* throttle = nullptr;
};
TouchControlSet createTouchControls(Transform& canvas);

}  // namespace curbside
