// The shadow region: it covers the camera's view wherever the camera goes, stays put for small
// moves and keeps its texels on one grid in world space.
#include "engine/render/gl/gl_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace curbside::gl {
namespace {

constexpr float kFov = 60, kAspect = 16.0f / 9.0f, kDistance = 60;
constexpr int kMapSize = 1024;

CameraView viewFrom(glm::vec3 eye, float headingDegrees) {
  float h = headingDegrees * kDegToRad;
  CameraView v;
  v.view = glm::lookAtLH(eye, eye + glm::vec3(std::sin(h), -0.3f, std::cos(h)), {0, 1, 0});
  v.position = {eye.x, eye.y, eye.z};
  return v;
}

// The corners of the part of the view that gets shadows, in world space.
std::vector<glm::vec3> sliceCorners(const CameraView& v) {
  glm::mat4 inverse = glm::inverse(v.view);
  float t = std::tan(kFov * 0.5f * kDegToRad);
  std::vector<glm::vec3> corners;
  for (float depth : {v.near, kDistance})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f})
        corners.push_back(
            glm::vec3(inverse * glm::vec4(sx * depth * t * kAspect, sy * depth * t, depth, 1)));
  return corners;
}

TEST(ShadowRegion, CoversTheViewAlongADriveAndChangesOnlyWhenTheViewLeavesIt) {
  const Quaternion sun = Quaternion::euler(50, 30, 0);
  ShadowRegion region;
  bool first = true;
  int changes = 0;
  glm::vec3 eye(0, 3, 0);
  for (int step = 0; step < 800; ++step) {
    float heading = step < 400 ? 0.0f : static_cast<float>(step - 400) * 0.5f;  // then a turn
    eye += glm::vec3(std::sin(heading * kDegToRad), 0, std::cos(heading * kDegToRad)) * 0.5f;
    CameraView view = viewFrom(eye, heading);
    ShadowRegion next =
        fitShadowRegion(sun, view, kFov, kAspect, kDistance, kMapSize, first ? nullptr : &region);
    if (!first && next.center != region.center) ++changes;
    region = next;
    first = false;

    glm::mat4 m = region.matrix();
    for (glm::vec3 corner : sliceCorners(view)) {
      glm::vec4 p = m * glm::vec4(corner, 1);
      ASSERT_LE(std::abs(p.x), 1.0f) << "step " << step;
      ASSERT_LE(std::abs(p.y), 1.0f) << "step " << step;
      ASSERT_LE(std::abs(p.z), 1.0f) << "step " << step;
    }
    // Whole texels from the light's origin: edges do not crawl when the region moves.
    float texel = 2 * region.halfSize / kMapSize;
    glm::vec3 inTexels = region.center / texel;
    EXPECT_NEAR(inTexels.x, std::round(inTexels.x), 1e-2f) << "step " << step;
    EXPECT_NEAR(inTexels.y, std::round(inTexels.y), 1e-2f) << "step " << step;
  }
  // 400 m of driving and a full turn: a new region every few tens of metres, not every step.
  EXPECT_GT(changes, 3);
  EXPECT_LT(changes, 60);
}

}  // namespace
}  // namespace curbside::gl
