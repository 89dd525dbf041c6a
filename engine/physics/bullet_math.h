// Conversions between the engine's maths types and Bullet's; both use the same axes and
// quaternion convention, so they copy components one to one.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace curbside {

inline btVector3 toBullet(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion toBullet(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline btTransform toBullet(Vector3 position, Quaternion rotation) {
  return btTransform(toBullet(rotation), toBullet(position));
}
inline Vector3 fromBullet(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quaternion fromBullet(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

}  // namespace curbside
