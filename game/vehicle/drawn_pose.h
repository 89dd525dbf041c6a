// Where an object is drawn this frame: between its last two physics states for a moving body.
// Cameras that follow a body read this, so they move with the picture rather than in steps.
#pragma once

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace curbside {

class Transform;

// Where an object is drawn this frame.
struct DrawnPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 forward() const { return rotation * Vector3::forward(); }
};

// The Transform's own pose where no physics layer draws in between (headless runs).
DrawnPose drawnPoseOf(const Transform& transform);

}  // namespace curbside
