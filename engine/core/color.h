// Color: linear RGBA in 0..1 floats, as materials, images and texts use it.
#pragma once

#include <ostream>

#include "engine/core/mathf.h"

namespace curbside {

// Holds a colour as four plain floats and builds, blends, scales and prints it by value. Nothing
// here limits the channels, so products and constructor arguments may leave 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // From 0..255 channels, as colour pickers give them.
  static constexpr Color fromBytes(int r, int g, int b, int a = 255) {
    // A plain division by 255, with no gamma conversion: 255 gives exactly 1 and 0 gives 0.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  // Alpha is blended like the other channels; t is clamped first, so t = 1.5 gives y rather than a
  // colour beyond it.
  static Color lerp(Color x, Color y, float t) {
    t = clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }

  // Scales alpha too: white() * 0.5f is half transparent.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr bool operator==(const Color&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, Color c) {
  return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace curbside
