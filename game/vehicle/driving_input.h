// DrivingInput, the one set of driving inputs every device feeds: keyboard, gamepad, the
// on-screen controls and code that drives like a player (the autopilot).
#pragma once

#include <optional>
#include <vector>

namespace curbside {

class InputState;

// Steering, throttle, brake and handbrake, as every input device feeds them.
struct DrivingInput {
  float steer = 0;      // -1 full left .. 1 full right
  float throttle = 0;   // 0..1
  float brake = 0;      // 0..1: brakes; held on at a standstill it reverses after a pause
  float handbrake = 0;  // 0..1: brakes and holds, never reverses

  bool any() const { return steer != 0 || throttle != 0 || brake != 0 || handbrake != 0; }
  // Steering adds up (two thumbs can cancel), pedals take the strongest press.
  void merge(const DrivingInput& other);
  // Every value brought into its range; not-a-number reads as 0.
  DrivingInput clamped() const;
  bool operator==(const DrivingInput&) const = default;
};

// What an on-screen control adds while it is enabled on an active object.
class DrivingInputSource {
 public:
  virtual ~DrivingInputSource() = default;
  virtual void contribute(DrivingInput& input) const = 0;
};

// Reads and merges the driving inputs of every device, control and the autopilot.
class DrivingInputs {
 public:
  // Arrows or WASD steer and press the pedals (down/S is the brake pedal), Space is the
  // handbrake.
  static DrivingInput fromKeyboard(const InputState& state);
  // The pad's stick and triggers; the south button is the handbrake.
  static DrivingInput fromGamepad(const InputState& state);
  // This frame's inputs from every device and control, merged; nothing without an input layer.
  static DrivingInput read();

  // Inputs from code, merged like another device until cleared (process-wide).
  static void setAutomation(std::optional<DrivingInput> input);
  static std::optional<DrivingInput> automation();

  // On-screen controls join while enabled.
  static void add(const DrivingInputSource& source);
  static void remove(const DrivingInputSource& source);

 private:
  static std::vector<const DrivingInputSource*>& sources();
};

}  // namespace curbside
