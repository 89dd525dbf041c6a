// Input components the scene files may use, and their registration.
#pragma once

#include "engine/input/key.h"
#include "engine/scene/event.h"

namespace curbside {

// Raises its events when a key goes down or up, so a scene can bind Escape to a back button's
// operation without code.
class KeyTrigger : public Behaviour {
 public:
  Key key = Key::escape;
  Event<> onKeyDown;
  Event<> onKeyUp;

  void update() override;

  static void reflect(TypeInfo<KeyTrigger>& t);
};

// Registers every input component; safe to call more than once.
void registerInputTypes();

}  // namespace curbside
