// The input system and its static face.
#include "engine/input/input.h"

#include <string>

#include "engine/core/log.h"

namespace curbside {

// Collects each frame's events, applies them to the input state, and lets static calls reach the
// instance installed in the running engine. installInput creates that instance or reuses the
// existing one, and a null source never replaces a working one, so source_ always points to
// something that can be polled.
Input::Input(std::unique_ptr<InputSource> source)
    : source_(source ? std::move(source) : std::make_unique<ScriptedInputSource>()) {}

void Input::beginFrame() {
  events_.clear();
  source_->poll(events_);
  // Injected events come last, so they have the final word when both change the same key.
  injected_.takeFrame(events_);
  // Must come before the apply loop, or it would wipe the down and up marks of this very frame.
  state_.beginFrame();
  for (const InputEvent& e : events_) state_.apply(e);
}

void Input::setSource(std::unique_ptr<InputSource> source) {
  if (source) source_ = std::move(source);
}

void Input::setScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::warning("screen size " + std::to_string(width) + "x" + std::to_string(height) +
                 " ignored: both sides must be positive");
    return;
  }
  screenSize_ = {static_cast<float>(width), static_cast<float>(height)};
}

Input& Input::current() {
  Input* input = Engine::current().findSystem<Input>();
  if (!input) throw EngineError("no input system is installed in the running engine");
  return *input;
}

float Input::getAxis(std::string_view name) {
  std::optional<float> value = current().state_.axis(name);
  if (!value) throw EngineError("unknown input axis \"" + std::string(name) + "\"");
  return *value;
}

Input& installInput(Engine& engine, std::unique_ptr<InputSource> source) {
  if (Input* existing = engine.findSystem<Input>()) {
    existing->setSource(std::move(source));
    return *existing;
  }
  return engine.addSystem(std::make_unique<Input>(std::move(source)));
}

}  // namespace curbside
