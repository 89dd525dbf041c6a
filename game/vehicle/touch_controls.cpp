// On-screen driving controls: how each turns its presses into driving inputs.
#include "game/vehicle/touch_controls.h"

#include <array>
#include <cmath>

#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {

// ---- the shared base ----

TouchDrivingControl::~TouchDrivingControl() {
  // The source list holds plain pointers, so a control destroyed while still listed must leave it
  // here. Removing one that has already left does nothing.
  DrivingInputs::remove(*this);
}

void TouchDrivingControl::onEnable() {
  DrivingInputs::add(*this);
}

void TouchDrivingControl::onDisable() {
  DrivingInputs::remove(*this);
}

void TouchDrivingControl::reflect(TypeInfo<TouchDrivingControl>& t) {
  t.inherits<Selectable>();
}

// ---- steering wheel ----

bool SteeringWheel::fingerAngle(Vector2 screen, float& degrees) const {
  const RectTransform* rect = getComponent<RectTransform>();
  if (!rect) return false;
  const Rect area = rect->screenRect();
  const Vector2 offset = screen - area.center();
  // Near the hub a small slip of the finger would spin the wheel round.
  const float hub = 0.15f * 0.5f * std::fmin(area.width, area.height);
  // The dead zone is 15% of half the shorter side, so 28.5 for a wheel 380 across on screen. The
  // minimum of 1 also rules out a zero offset, which has no angle. On failure the caller's angle
  // is left untouched.
  if (offset.magnitude() <= std::fmax(hub, 1.0f)) return false;
  degrees = std::atan2(offset.y, offset.x) * kRadToDeg;
  return true;
}

void SteeringWheel::pointerDown(Vector2 screen) {
  // A press on the hub leaves tracking off. The first drag outside it then only records a starting
  // angle, so the wheel does not jump to the finger.
  tracking_ = fingerAngle(screen, lastFinger_);
}

void SteeringWheel::pointerDrag(Vector2 screen) {
  float now = 0;
  if (!fingerAngle(screen, now)) return;
  // Turns by the change since the last angle, not to the finger's own angle: a slide from 90 to 60
  // degrees is a change of -30 and turns the wheel 30 to the right.
  if (tracking_) {
    // Screen angles grow anticlockwise; the wheel's angle grows clockwise (to the right).
    angle_ = clamp(angle_ - deltaAngle(lastFinger_, now), -maxAngle, maxAngle);
    showAngle();
  }
  lastFinger_ = now;
  tracking_ = true;
}

void SteeringWheel::update() {
  if (held()) return;
  tracking_ = false;
  // A centred wheel stops here and leaves its transform alone. Below, a negative return speed
  // counts as 0, so the wheel stays where it was let go and does not turn further away.
  if (angle_ == 0) return;
  // Unscaled, so the wheel is centred again when a paused game resumes.
  angle_ = moveTowards(angle_, 0, std::fmax(returnSpeed, 0.0f) * GameClock::unscaledDeltaTime());
  showAngle();
}

void SteeringWheel::onDisable() {
  TouchDrivingControl::onDisable();
  // Centred at once with no gradual return, so the wheel is straight when it is next enabled.
  angle_ = 0;
  tracking_ = false;
  showAngle();
}

void SteeringWheel::showAngle() {
  // Positive roll turns clockwise on screen (z points into it).
  transform().setLocalRotation(Quaternion::euler(0, 0, angle_));
}

void SteeringWheel::contribute(DrivingInput& input) const {
  // The mode is checked here too, so a turned wheel that is still active after a change to buttons
  // adds nothing.
  if (VehicleKit::steeringWheelMode() && isActiveAndEnabled()) input.steer += steer();
}

void SteeringWheel::reflect(TypeInfo<SteeringWheel>& t) {
  t.inherits<TouchDrivingControl>();
  t.field("maxAngle", &SteeringWheel::maxAngle).field("returnSpeed", &SteeringWheel::returnSpeed);
}

// ---- buttons and pedals ----

void SteerButton::contribute(DrivingInput& input) const {
  // The opposite mode test to the wheel's, so the two never steer together. The direction is
  // clamped, so a value of 5 steers no harder than 1.
  if (!VehicleKit::steeringWheelMode() && held())
    input.steer += static_cast<float>(clamp(direction, -1, 1));
}

void SteerButton::reflect(TypeInfo<SteerButton>& t) {
  t.inherits<TouchDrivingControl>();
  t.field("direction", &SteerButton::direction);
}

std::span<const char* const> enumNames(PedalKind) {
  // Static, because the returned span only points at the array and must stay valid after the call.
  static constexpr std::array<const char*, 2> kNames = {"Throttle", "Brake"};
  return kNames;
}

void Pedal::contribute(DrivingInput& input) const {
  if (!held()) return;
  // A pedal is either fully pressed or not at all, and any kind other than throttle brakes. With
  // both pedals held, both values reach the merged input, because each pedal fills its own set.
  if (kind == PedalKind::throttle)
    input.throttle = 1;
  else
    input.brake = 1;
}

void Pedal::reflect(TypeInfo<Pedal>& t) {
  t.inherits<TouchDrivingControl>();
  t.field("kind", &Pedal::kind);
}

// ---- the mode switch ----

void SteeringControls::refresh() {
  const bool wheelMode = VehicleKit::steeringWheelMode();
  // This runs every frame, so the active state is written only when it differs from the mode. The
  // two tests are opposites, which leaves one object shown and the other hidden; an unset one is
  // skipped.
  if (GameObject* w = wheel.get(); w && w->activeSelf() != wheelMode) w->setActive(wheelMode);
  if (GameObject* b = buttons.get(); b && b->activeSelf() == wheelMode) b->setActive(!wheelMode);
}

void SteeringControls::onEnable() {
  refresh();
}

void SteeringControls::update() {
  // Asking again each frame picks up a change of mode without the code that changed it having to
  // call here.
  refresh();
}

void SteeringControls::reflect(TypeInfo<SteeringControls>& t) {
  t.field("wheel", &SteeringControls::wheel).field("buttons", &SteeringControls::buttons);
}

// ---- building them in code ----

namespace {

GameObject& control(const char* name, Transform& parent, Vector2 anchor, Vector2 size,
                    Vector2 position, Color color) {
  GameObject& object = GameObject::create(name, &parent);
  RectTransform& rect = object.addComponent<RectTransform>();
  // Anchor and pivot share one corner, so the position is the distance between that corner of the
  // control and the same corner of the parent. {60, 50} at the bottom left is 60 in and 50 up; at
  // the bottom right x must be negative to move inwards.
  rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
  rect.sizeDelta = size;
  rect.anchoredPosition = position;
  object.addComponent<Image>().color = color;
  return object;
}

}  // namespace

// Builds the steering under a parent of its own and the pedals directly on the canvas, since both
// steering modes need them. The mode switch sits on that parent and not on the wheel or the
// buttons, because it deactivates one of those and must keep running to bring it back.
TouchControlSet createTouchControls(Transform& canvas) {
  // Units of a 1920 x 1080 reference canvas; thumbs rest near the bottom corners.
  TouchControlSet set;
  GameObject& steering = GameObject::create("Steering", &canvas);
  RectTransform& area = steering.addComponent<RectTransform>();
  // Anchors in opposite corners with no extra size stretch the area over its parent, so a child
  // anchored to a corner lands in the canvas's own corner.
  area.anchorMin = {0, 0};
  area.anchorMax = {1, 1};
  area.sizeDelta = {0, 0};
  const Vector2 bottomLeft{0, 0}, bottomRight{1, 0};
  const Color grey(1, 1, 1, 0.6f);
  GameObject& wheel =
      control("SteeringWheel", steering.transform(), bottomLeft, {380, 380}, {60, 50}, grey);
  set.wheel = &wheel.addComponent<SteeringWheel>();
  GameObject& buttons = GameObject::create("SteerButtons", &steering.transform());
  RectTransform& row = buttons.addComponent<RectTransform>();
  row.anchorMin = {0, 0};
  row.anchorMax = {1, 1};
  row.sizeDelta = {0, 0};
  // The left button spans 60 to 260 and the right one 300 to 500, a gap of 40. The pedals mirror
  // this from the right edge.
  set.left = &control("Left", buttons.transform(), bottomLeft, {200, 200}, {60, 60}, grey)
                  .addComponent<SteerButton>();
  set.left->direction = -1;
  set.right = &control("Right", buttons.transform(), bottomLeft, {200, 200}, {300, 60}, grey)
                   .addComponent<SteerButton>();
  set.brake =
      &control("Brake", canvas, bottomRight, {200, 240}, {-300, 60}, grey).addComponent<Pedal>();
  set.brake->kind = PedalKind::brake;
  set.throttle =
      &control("Throttle", canvas, bottomRight, {200, 300}, {-60, 60}, grey).addComponent<Pedal>();
  SteeringControls& switcher = steering.addComponent<SteeringControls>();
  switcher.wheel = wheel;
  switcher.buttons = buttons;
  // The references are set only after the component is added, so refresh once more here to have
  // just one kind of steering active from the start.
  switcher.refresh();
  set.switcher = &switcher;
  return set;
}

}  // namespace curbside
