// Small helpers shared by the files that carry changes between the scene and Bullet.
#pragma once

#include <cmath>
#include <string>

#include "engine/physics/bullet_math.h"
#include "engine/scene/game_object.h"

namespace curbside::physics_detail {

inline bool finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Equal, counting two NaNs as equal, so a bad field is reported once and not rebuilt each step.
inline bool same(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}
inline bool same(Vector3 a, Vector3 b) {
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// Names a component in error messages: its object's path and its type.
inline std::string where(const Component& c) {
  return c.gameObject().path() + " (" + c.typeName() + ")";
}

// A body's Bullet pose sits at its centre of mass.
inline btTransform comPose(Vector3 position, Quaternion rotation, Vector3 centerOfMass) {
  return toBullet(position + rotation * centerOfMass, rotation);
}

// Where a body's trigger or proxy part is, from the body's pose.
inline btTransform partPose(const btTransform& body, Vector3 comOffset, Vector3 partPosition,
                            Quaternion partRotation) {
  return body * toBullet(partPosition - comOffset, partRotation);
}

// A surface's figures as Bullet may take them: not-a-number reads as the default.
inline float surfaceFriction(float friction) {
  return std::isnan(friction) ? 0.5f : std::fmin(std::fmax(friction, 0.0f), 10.0f);
}
inline float surfaceBounciness(float bounciness) {
  return std::isnan(bounciness) ? 0.0f : std::fmin(std::fmax(bounciness, 0.0f), 1.0f);
}

}  // namespace curbside::physics_detail
