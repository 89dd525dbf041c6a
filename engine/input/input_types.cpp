// Input components and their registration.
#include "engine/input/input_types.h"

#include "engine/input/input.h"

namespace curbside {

// Both tests read the same state, so if it reports the key as down and up at once, onKeyDown is
// raised first and onKeyUp follows in the same update.
void KeyTrigger::update() {
  const InputState& state = Input::current().state();
  if (state.keyDown(key)) onKeyDown.invoke();
  if (state.keyUp(key)) onKeyUp.invoke();
}

void KeyTrigger::reflect(TypeInfo<KeyTrigger>& t) {
  t.field("key", &KeyTrigger::key)
      .field("onKeyDown", &KeyTrigger::onKeyDown)
      .field("onKeyUp", &KeyTrigger::onKeyUp);
}

void registerInputTypes() {
  TypeRegistry::instance().add<KeyTrigger>("KeyTrigger");
}

}  // namespace curbside
