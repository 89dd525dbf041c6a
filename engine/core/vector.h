// Vector2 and Vector3: 32-bit float vectors in world axes (x right, y up, z forward).
#pragma once

#include <cmath>
#include <ostream>

#include "engine/core/mathf.h"

namespace curbside {

// Provides two- and three-component float vectors as small values with arithmetic, lengths,
// interpolation and, in 3D, angles and projections. Arithmetic operators return new vectors, and
// the compound ones assign the result of the plain ones. Functions that divide by a length they
// compute check for a tiny one first and return a fixed result, while operator/ divides by
// whatever it is given.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }

  float magnitude() const { return std::sqrt(x * x + y * y); }
  // Skips the square root, so it suits comparing lengths: compare it with the square of the limit.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  // A vector no longer than kEpsilon has no reliable direction and gives zero, so callers cannot
  // count on a unit length.
  Vector2 normalized() const {
    float m = magnitude();
    return m > kEpsilon ? Vector2{x / m, y / m} : zero();
  }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  // Exact comparison of each component with no tolerance, so results of different calculations may
  // differ by rounding.
  constexpr bool operator==(const Vector2&) const = default;

  static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static Vector2 lerp(Vector2 a, Vector2 b, float t) {
    // Keeps the result between the ends: a t of 2 acts as 1, and a negative t gives a.
    t = clamp01(t);
    return a + (b - a) * t;
  }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float m = magnitude();
    return m > kEpsilon ? Vector3{x / m, y / m, z / m} : zero();
  }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  // Lets the scalar stand on the left, as in 2.0f * v.
  friend constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;

  static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of arguments sets the sign: cross(right(), up()) is (0, 0, 1), which is forward(),
  // and swapping them gives back().
  static constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies matching components and returns a vector, unlike dot.
  static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * clamp01(t); }
  static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 delta = target - current;
    float d = delta.magnitude();
    // Returning target itself makes arrival exact and prevents overshoot: from 0 towards 10 along
    // x with maxDelta 3 gives 3, but from 9 it gives 10. The second test keeps a negative maxDelta
    // from leading to a division by a near-zero length.
    if (d <= maxDelta || d < kEpsilon) return target;
    return current + delta / d * maxDelta;
  }
  // Unsigned angle in degrees, 0..180.
  static float angle(Vector3 a, Vector3 b) {
    float denominator = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    // A zero-length vector has no direction, so the angle is reported as 0 instead of dividing by
    // zero.
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient for parallel vectors slightly past 1, where acos would return
    // NaN.
    return std::acos(clamp(dot(a, b) / denominator, -1.0f, 1.0f)) * kRadToDeg;
  }
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2, 0,
  // 0) has dot 6 and sqr 4, so 2 * 1.5 gives (3, 0, 0).
  static Vector3 project(Vector3 v, Vector3 onNormal) {
    float sqr = onNormal.sqrMagnitude();
    return sqr < kEpsilon ? zero() : onNormal * (dot(v, onNormal) / sqr);
  }
  // Removes the part along the normal: (3, 4, 0) with normal (2, 0, 0) leaves (0, 4, 0). A
  // near-zero normal leaves v unchanged.
  static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - project(v, planeNormal);
  }
};

inline std::ostream& operator<<(std::ostream& out, Vector2 v) {
  return out << '(' << v.x << ", " << v.y << ')';
}
inline std::ostream& operator<<(std::ostream& out, Vector3 v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace curbside
