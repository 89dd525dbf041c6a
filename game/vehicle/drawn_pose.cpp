// Drawn poses from the physics layer's interpolation.
#include "game/vehicle/drawn_pose.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/transform.h"

namespace curbside {

DrawnPose drawnPoseOf(const Transform& transform) {
  const PhysicsWorld* physics =
      Engine::exists() ? Engine::current().findSystem<PhysicsWorld>() : nullptr;
  // Nothing is drawn between steps without interpolation: the Transform's own pose is drawn.
  if (!physics || !physics->interpolates()) return {transform.position(), transform.rotation()};
  DrawnPose pose;
  physics->drawnPose(transform, pose.position, pose.rotation);
  return pose;
}

}  // namespace curbside
