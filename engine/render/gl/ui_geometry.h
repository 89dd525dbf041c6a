// The shapes UI images are drawn with: a rectangle cut down by its fill amount (from one side,
// or swept round its centre), and a sprite fitted to its box.
#pragma once

#include <vector>

#include "engine/core/rect.h"
#include "engine/ui/graphic.h"

namespace curbside::gl {

struct UiPoint {
  float x, y, u, v;
};

// Appends triangles (three points each) covering the filled part of rect, with texture
// coordinates from uv (which maps onto the whole rect). Origins and direction as Image says.
void appendFill(const Rect& rect, const Rect& uv, FillMethod method, int origin, bool clockwise,
                float amount, std::vector<UiPoint>& out);

// The largest rect of the given aspect (width / height) centred in box.
Rect fitAspect(const Rect& box, float aspect);

}  // namespace curbside::gl
