// Fill shapes for images.
#include "engine/render/gl/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace curbside::gl {
namespace {

// Maps a point of the square -1..1 onto the rect and its texture coordinates.
UiPoint onRect(const Rect& r, const Rect& uv, float sx, float sy) {
  float fx = (sx + 1) * 0.5f, fy = (sy + 1) * 0.5f;
  return {r.x + fx * r.width, r.y + fy * r.height, uv.x + fx * uv.width, uv.y + fy * uv.height};
}

void appendQuad(const Rect& r, const Rect& uv, float x0, float y0, float x1, float y1,
                std::vector<UiPoint>& out) {
  UiPoint a = onRect(r, uv, x0, y0), b = onRect(r, uv, x1, y0), c = onRect(r, uv, x1, y1),
          d = onRect(r, uv, x0, y1);
  out.insert(out.end(), {a, b, c, a, c, d});
}

// The point where a ray from the centre at this angle (degrees) leaves the square.
void squareEdge(float degrees, float& x, float& y) {
  float rad = degrees * kDegToRad, c = std::cos(rad), s = std::sin(rad);
  float m = std::max(std::fabs(c), std::fabs(s));
  x = c / m;
  y = s / m;
}

}  // namespace

void appendFill(const Rect& rect, const Rect& uv, FillMethod method, int origin, bool clockwise,
                float amount, std::vector<UiPoint>& out) {
  amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || rect.width <= 0 || rect.height <= 0) return;
  float span = amount * 2 - 1;  // the far edge in the square's -1..1
  if (amount >= 1 || method == FillMethod::horizontal) {
    if (amount >= 1) return appendQuad(rect, uv, -1, -1, 1, 1, out);
    if (origin == 1) return appendQuad(rect, uv, -span, -1, 1, 1, out);
    return appendQuad(rect, uv, -1, -1, span, 1, out);
  }
  if (method == FillMethod::vertical) {
    if (origin == 1) return appendQuad(rect, uv, -1, -span, 1, 1, out);
    return appendQuad(rect, uv, -1, -1, 1, span, out);
  }
  // Radial: a fan from the centre, broken at every corner it sweeps past so each piece runs
  // along one straight edge.
  static constexpr float kStart[4] = {-90, 0, 90, 180};
  float start = kStart[std::clamp(origin, 0, 3)];
  float sweep = amount * 360.0f * (clockwise ? -1.0f : 1.0f);
  float end = start + sweep;
  float angles[8];
  int count = 0;
  angles[count++] = start;
  float step = clockwise ? -90.0f : 90.0f;
  float corner =
      clockwise ? std::floor((start - 45) / 90) * 90 + 45 : std::ceil((start - 45) / 90) * 90 + 45;
  if (corner == start) corner += step;
  for (; clockwise ? corner > end : corner < end; corner += step) angles[count++] = corner;
  angles[count++] = end;
  UiPoint centre = onRect(rect, uv, 0, 0);
  for (int i = 0; i + 1 < count; ++i) {
    float ax, ay, bx, by;
    squareEdge(angles[i], ax, ay);
    squareEdge(angles[i + 1], bx, by);
    out.insert(out.end(), {centre, onRect(rect, uv, ax, ay), onRect(rect, uv, bx, by)});
  }
}

Rect fitAspect(const Rect& box, float aspect) {
  if (aspect <= 0 || box.width <= 0 || box.height <= 0) return box;
  float w = box.width, h = box.width / aspect;
  if (h > box.height) {
    h = box.height;
    w = h * aspect;
  }
  return {box.x + (box.width - w) * 0.5f, box.y + (box.height - h) * 0.5f, w, h};
}

}  // namespace curbside::gl
