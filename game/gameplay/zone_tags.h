// How the trigger zones tell what entered them: by the tag of the other collider's object or of
// the object carrying its rigid body (a vehicle's colliders may sit on a child of the body).
#pragma once

#include <string_view>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace curbside {

inline constexpr std::string_view kPlayerTag = "Player";

inline bool carriesTag(const Collider& other, std::string_view tag) {
  if (other.compareTag(tag)) return true;
  const Rigidbody* body = other.attachedRigidbody();
  return body && body->compareTag(tag);
}

}  // namespace curbside
