// What an input source reports: key, pointer, scroll, touch and gamepad events, and the queue of
// per-frame event batches that scripted input and injected taps share.
//
// Screen positions are in pixels with the origin at the bottom-left corner and y up; a front end
// reading a window with y down flips it.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/core/vector.h"
#include "engine/input/key.h"

namespace curbside {

enum class GamepadButton { south, east, west, north, leftShoulder, rightShoulder, back, start };
inline constexpr int kGamepadButtonCount = 8;

// A pad's analog state as a vehicle controller reads it; the source applies the dead zone.
struct GamepadState {
  float steer = 0;            // -1 (left) .. 1 (right)
  float throttle = 0;         // 0..1
  float brake = 0;            // 0..1
  std::uint32_t buttons = 0;  // bit per GamepadButton

  bool button(GamepadButton b) const { return (buttons >> static_cast<int>(b)) & 1u; }
  void setButton(GamepadButton b, bool held) {
    std::uint32_t bit = 1u << static_cast<int>(b);
    buttons = held ? (buttons | bit) : (buttons & ~bit);
  }
  bool operator==(const GamepadState&) const = default;
};

// Maps |value| below the dead zone to 0 and rescales the rest so the output still reaches 1.
inline float applyDeadZone(float value, float deadZone) {
  float magnitude = std::fabs(value);
  if (magnitude <= deadZone || deadZone >= 1) return 0;
  float scaled = std::fmin((magnitude - deadZone) / (1 - deadZone), 1.0f);
  return value < 0 ? -scaled : scaled;
}

struct InputEvent {
  enum class Kind {
    keyDown,
    keyUp,
    pointerDown,  // a mouse button; the pointer is placed at position (no movement is counted)
    pointerMove,  // the pointer moves to position; the step counts as movement
    pointerUp,    // a mouse button; placed like pointerDown
    scroll,       // wheel notches, positive away from the user
    touchBegin,
    touchMove,
    touchEnd,
    touchCancel,
    gamepad,  // the pad's whole state; none means no pad
  };

  Kind kind = Kind::keyDown;
  Key key = Key::none;
  int button = 0;  // mouse button (0 left, 1 right, 2 middle) or finger id
  Vector2 position;
  float scroll = 0;
  std::optional<GamepadState> gamepad;

  static InputEvent keyDown(Key k) { return make(Kind::keyDown, k); }
  static InputEvent keyUp(Key k) { return make(Kind::keyUp, k); }
  static InputEvent pointerDown(Vector2 at, int mouseButton = 0) {
    return make(Kind::pointerDown, Key::none, mouseButton, at);
  }
  static InputEvent pointerMove(Vector2 to) { return make(Kind::pointerMove, Key::none, 0, to); }
  static InputEvent pointerUp(Vector2 at, int mouseButton = 0) {
    return make(Kind::pointerUp, Key::none, mouseButton, at);
  }
  static InputEvent scrolled(float notches) {
    InputEvent e = make(Kind::scroll);
    e.scroll = notches;
    return e;
  }
  static InputEvent touchBegin(int finger, Vector2 at) {
    return make(Kind::touchBegin, Key::none, finger, at);
  }
  static InputEvent touchMove(int finger, Vector2 to) {
    return make(Kind::touchMove, Key::none, finger, to);
  }
  static InputEvent touchEnd(int finger, Vector2 at) {
    return make(Kind::touchEnd, Key::none, finger, at);
  }
  static InputEvent touchCancel(int finger) { return make(Kind::touchCancel, Key::none, finger); }
  static InputEvent gamepadState(std::optional<GamepadState> state) {
    InputEvent e = make(Kind::gamepad);
    e.gamepad = state;
    return e;
  }

 private:
  static InputEvent make(Kind kind, Key key = Key::none, int button = 0, Vector2 at = {}) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.button = button;
    e.position = at;
    return e;
  }
};

// Events grouped by the frame that consumes them: pushes go into the newest batch, nextFrame()
// opens a new one, and each frame takes the oldest.
class InputEventQueue {
 public:
  void push(const InputEvent& event) {
    if (batches_.empty()) batches_.emplace_back();
    batches_.back().push_back(event);
  }
  // Later pushes wait one more frame than the ones before.
  void nextFrame() {
    if (batches_.empty()) batches_.emplace_back();
    batches_.emplace_back();
  }
  // Moves the oldest batch to the end of out.
  void takeFrame(std::vector<InputEvent>& out) {
    if (batches_.empty()) return;
    for (const InputEvent& e : batches_.front()) out.push_back(e);
    batches_.pop_front();
  }
  bool empty() const {
    for (const auto& b : batches_)
      if (!b.empty()) return false;
    return true;
  }
  std::size_t pendingFrames() const { return batches_.size(); }

 private:
  std::deque<std::vector<InputEvent>> batches_;
};

}  // namespace curbside
