// Drawn poses from the physics layer's interpolation.
#include "game/vehicle/drawn_pose.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/transform.h"

namespace curbside {

DrawnPose drawnPoseOf(const Transform& transform) {
  DrawnPose pose{transform.position(), transform.rotation()};
  if (!Engine::exists()) return pose;
  if (const PhysicsWorld* physics = Engine::current().findSystem<PhysicsWorld>())
    physics->drawnPose(transform, pose.position, pose.rotation);
  return pose;
}

}  // namespace curbside
