// Scalar helpers shared by the vector, quaternion and colour types: clamping, interpolation, angles.
#pragma once

#include <algorithm>
#include <cmath>

namespace curbside {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-6f;

inline float clamp(float value, float low, float high) { return std::clamp(value, low, high); }
inline int clamp(int value, int low, int high) { return std::clamp(value, low, high); }
inline float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The fraction is clamped, so a lerp never overshoots its ends.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float inverseLerp(float a, float b, float value) {
  return a == b ? 0.0f : clamp01((value - a) / (b - a));
}

inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Wraps t into 0..length (length > 0).
inline float repeat(float t, float length) {
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

// Shortest signed difference between two angles in degrees, in -180..180.
inline float deltaAngle(float current, float target) {
  float delta = repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

inline bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

inline float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

}  // namespace curbside
