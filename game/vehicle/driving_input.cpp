// Reading the keyboard, the gamepad and the on-screen controls into one set of driving inputs.
#include "game/vehicle/driving_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/input/input.h"

namespace curbside {
namespace {

// Gathers steering and pedal values from the keyboard, the gamepad, registered on-screen sources
// and code, and folds them into one set. A read starts from neutral and merges the contributions
// in turn. Values from the gamepad, the sources and the automation are brought into range before
// merging, with not-a-number read as 0, so one bad value cannot spoil the sum. Sources are listed
// by pointer, so each must be removed before it is destroyed.
float valid(float value, float low, float high) {
  return std::isnan(value) ? 0.0f : clamp(value, low, high);
}

std::optional<DrivingInput>& automationFeed() {
  static std::optional<DrivingInput> feed;
  return feed;
}

}  // namespace

void DrivingInput::merge(const DrivingInput& other) {
  // Clamped at each merge and not once at the end, so order can matter: 1, then 1, then -1 gives
  // 0, where a plain sum would give 1.
  steer = clamp(steer + other.steer, -1.0f, 1.0f);
  throttle = std::max(throttle, other.throttle);
  brake = std::max(brake, other.brake);
  handbrake = std::max(handbrake, other.handbrake);
}

DrivingInput DrivingInput::clamped() const {
  return {valid(steer, -1, 1), valid(throttle, 0, 1), valid(brake, 0, 1), valid(handbrake, 0, 1)};
}

DrivingInput DrivingInputs::fromKeyboard(const InputState& s) {
  DrivingInput in;
  const bool left = s.key(Key::leftArrow) || s.key(Key::a);
  const bool right = s.key(Key::rightArrow) || s.key(Key::d);
  // Left and right held together cancel to 0.
  in.steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  in.throttle = s.key(Key::upArrow) || s.key(Key::w) ? 1.0f : 0.0f;
  in.brake = s.key(Key::downArrow) || s.key(Key::s) ? 1.0f : 0.0f;
  in.handbrake = s.key(Key::space) ? 1.0f : 0.0f;
  return in;
}

DrivingInput DrivingInputs::fromGamepad(const InputState& s) {
  DrivingInput in;
  if (!s.gamepad()) return in;
  const GamepadState& pad = *s.gamepad();
  in.steer = pad.steer;
  in.throttle = pad.throttle;
  in.brake = pad.brake;
  in.handbrake = pad.button(GamepadButton::south) ? 1.0f : 0.0f;
  return in.clamped();
}

DrivingInput DrivingInputs::read() {
  DrivingInput in;
  if (!Engine::exists()) return in;
  if (Input* input = Engine::current().findSystem<Input>()) {
    in.merge(fromKeyboard(input->state()));
    in.merge(fromGamepad(input->state()));
  }
  for (const DrivingInputSource* source : sources()) {
    // Each source fills a fresh set, so it can neither see nor overwrite what the others gave.
    DrivingInput part;
    source->contribute(part);
    in.merge(part.clamped());
  }
  if (automationFeed()) in.merge(automationFeed()->clamped());
  return in;
}

void DrivingInputs::setAutomation(std::optional<DrivingInput> input) {
  automationFeed() = input;
}

std::optional<DrivingInput> DrivingInputs::automation() {
  return automationFeed();
}

std::vector<const DrivingInputSource*>& DrivingInputs::sources() {
  static std::vector<const DrivingInputSource*> list;
  return list;
}

void DrivingInputs::add(const DrivingInputSource& source) {
  auto& list = sources();
  // A source added twice is listed once; a second entry would count its steering twice.
  if (std::find(list.begin(), list.end(), &source) == list.end()) list.push_back(&source);
}

void DrivingInputs::remove(const DrivingInputSource& source) {
  std::erase(sources(), &source);
}

}  // namespace curbside
