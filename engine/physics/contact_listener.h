// ContactListener: hands the collision contacts of its object to a callback, for code that
// watches an object it does not own (feedback that follows whichever vehicle is driven).
#pragma once

#include <functional>

#include "engine/scene/component.h"

namespace curbside {

// Added in code, never named by scene files.
class ContactListener : public Behaviour {
 public:
  std::function<void(const CollisionContact&)> onContact;

  void onCollisionContact(const CollisionContact& contact) override {
    if (onContact) onContact(contact);
  }
};

}  // namespace curbside
