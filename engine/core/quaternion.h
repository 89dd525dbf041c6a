// Quaternion rotations with the game's Euler convention: (x, y, z) = pitch, yaw, roll in degrees,
// applied roll first, then pitch, then yaw. Positive yaw turns clockwise seen from above.
#pragma once

#include <ostream>

#include "engine/core/vector.h"

namespace curbside {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion euler(Vector3 degrees);
  static Quaternion euler(float pitch, float yaw, float roll) { return euler({pitch, yaw, roll}); }
  static Quaternion angleAxis(float degrees, Vector3 axis);
  // Faces forward with up as close to the given up as the forward allows.
  static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion fromToRotation(Vector3 from, Vector3 to);

  // Unsigned angle in degrees between two rotations, 0..180.
  static float angle(Quaternion a, Quaternion b);
  static constexpr float dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Both take the shorter way round; the fraction is clamped to 0..1.
  static Quaternion lerp(Quaternion a, Quaternion b, float t);
  static Quaternion slerp(Quaternion a, Quaternion b, float t);
  static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  static Quaternion inverse(Quaternion q) { return q.inverse(); }

  // Euler angles in the convention above, each in 0..360.
  Vector3 eulerAngles() const;
  Quaternion inverse() const;
  Quaternion normalized() const;

  // Composition: (a * b) applies b first, then a.
  constexpr Quaternion operator*(Quaternion b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  // Turns a vector; here rather than out of line, as most world-pose maths comes down to it.
  constexpr Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2u x (u x v), with u the vector part.
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * w + Vector3::cross(u, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;
};

std::ostream& operator<<(std::ostream& out, Quaternion q);

}  // namespace curbside
