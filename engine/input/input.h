// Input: the engine system that polls the input source at the start of every frame (step 1) and
// holds that frame's state; the static functions read the running engine's input the way game
// components do (Input::getKeyDown(Key::o)).
#pragma once

#include <memory>
#include <string_view>

#include "engine/input/input_source.h"
#include "engine/input/input_state.h"
#include "engine/scene/engine.h"

namespace curbside {

class Input : public EngineSystem {
 public:
  static constexpr int kDefaultScreenWidth = 1920;
  static constexpr int kDefaultScreenHeight = 1080;

  explicit Input(std::unique_ptr<InputSource> source);

  void beginFrame() override;

  // This frame's state; the statics below read it on the running engine.
  const InputState& state() const { return state_; }

  InputSource& source() { return *source_; }
  void setSource(std::unique_ptr<InputSource> source);
  // The source when it is a scripted one, else null.
  ScriptedInputSource* scripted() { return dynamic_cast<ScriptedInputSource*>(source_.get()); }

  // Events the engine itself adds (a script's tap), taken after the source's each frame.
  InputEventQueue& injected() { return injected_; }

  // Set by the front end when the window opens or resizes.
  void setScreenSize(int width, int height);
  Vector2 screenSize() const { return screenSize_; }

  // The front end decides whether the mouse stands in for a finger when no touch exists.
  void setMouseAsTouch(bool on) { state_.setMouseAsTouch(on); }

  // The running engine's input system; an engine error when none is installed.
  static Input& current();

  static bool getKey(Key k) { return current().state_.key(k); }
  static bool getKeyDown(Key k) { return current().state_.keyDown(k); }
  static bool getKeyUp(Key k) { return current().state_.keyUp(k); }
  static bool anyKey() { return current().state_.anyKey(); }
  static bool anyKeyDown() { return current().state_.anyKeyDown(); }
  static bool getMouseButton(int b) { return current().state_.mouseButton(b); }
  static bool getMouseButtonDown(int b) { return current().state_.mouseButtonDown(b); }
  static bool getMouseButtonUp(int b) { return current().state_.mouseButtonUp(b); }
  static Vector2 mousePosition() { return current().state_.mousePosition(); }
  // An engine error for a name that is not an axis (see InputState::axis for the names).
  static float getAxis(std::string_view name);
  static int touchCount() { return current().state_.touchCount(); }
  static int fingerCount() { return current().state_.fingerCount(); }
  static Touch getTouch(int index) { return current().state_.touch(index); }
  static const std::optional<GamepadState>& gamepad() { return current().state_.gamepad(); }
  static Vector2 screen() { return current().screenSize_; }

 private:
  std::unique_ptr<InputSource> source_;
  InputEventQueue injected_;
  InputState state_;
  std::vector<InputEvent> events_;
  Vector2 screenSize_{kDefaultScreenWidth, kDefaultScreenHeight};
};

// Installs the input system once per engine (later calls return it, taking the source if one is
// given); without a source it reads a ScriptedInputSource.
Input& installInput(Engine& engine, std::unique_ptr<InputSource> source = nullptr);

}  // namespace curbside
