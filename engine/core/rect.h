// Rect: an axis-aligned rectangle by its minimum corner and size (UI and screen space).
#pragma once

#include <algorithm>
#include <ostream>

#include "engine/core/vector.h"

namespace curbside {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }

  // Edges at the minimum side count as inside, edges at the maximum side do not.
  constexpr bool contains(Vector2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  constexpr bool overlaps(const Rect& o) const {
    return o.x < xMax() && o.xMax() > x && o.y < yMax() && o.yMax() > y;
  }
  static constexpr Rect fromMinMax(Vector2 lo, Vector2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
  constexpr bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "Rect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ')';
}

}  // namespace curbside
