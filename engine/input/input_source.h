// Where input comes from: the live front end, or a script that pushes events frame by frame.
#pragma once

#include <optional>
#include <vector>

#include "engine/input/input_event.h"

namespace curbside {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that arrived since the last call, oldest first; called once a frame.
  virtual void poll(std::vector<InputEvent>& out) = 0;
};

// For tests and the script runner. Events pushed between frames are consumed by the next frame;
// nextFrame() makes the pushes after it wait one frame more, so a caller can lay out a sequence
// (press, then release a frame later) in one go.
class ScriptedInputSource : public InputSource {
 public:
  void poll(std::vector<InputEvent>& out) override { queue_.takeFrame(out); }

  ScriptedInputSource& push(const InputEvent& e) {
    queue_.push(e);
    return *this;
  }
  ScriptedInputSource& nextFrame() {
    queue_.nextFrame();
    return *this;
  }

  ScriptedInputSource& keyDown(Key k) { return push(InputEvent::keyDown(k)); }
  ScriptedInputSource& keyUp(Key k) { return push(InputEvent::keyUp(k)); }
  ScriptedInputSource& pointerDown(Vector2 at, int button = 0) {
    return push(InputEvent::pointerDown(at, button));
  }
  ScriptedInputSource& pointerMove(Vector2 to) { return push(InputEvent::pointerMove(to)); }
  ScriptedInputSource& pointerUp(Vector2 at, int button = 0) {
    return push(InputEvent::pointerUp(at, button));
  }
  ScriptedInputSource& scroll(float notches) { return push(InputEvent::scrolled(notches)); }
  ScriptedInputSource& touchBegin(int finger, Vector2 at) {
    return push(InputEvent::touchBegin(finger, at));
  }
  ScriptedInputSource& touchMove(int finger, Vector2 to) {
    return push(InputEvent::touchMove(finger, to));
  }
  ScriptedInputSource& touchEnd(int finger, Vector2 at) {
    return push(InputEvent::touchEnd(finger, at));
  }
  ScriptedInputSource& touchCancel(int finger) { return push(InputEvent::touchCancel(finger)); }
  ScriptedInputSource& gamepad(std::optional<GamepadState> state) {
    return push(InputEvent::gamepadState(state));
  }

  bool idle() const { return queue_.empty(); }

 private:
  InputEventQueue queue_;
};

}  // namespace curbside
