// Poses, projections, frustum tests and the shadow camera.
#include "engine/render/gl/gl_math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/scene/transform.h"

namespace curbside::gl {

namespace {
// Turns poses and cameras into matrices, tests spheres against a view and fits the box a shadow
// map covers. cameraView takes the camera's pose from worldMatrix, and its result is what
// worldToScreen and fitShadowRegion work from. Nothing is remembered between calls: the last
// shadow region comes back in through the caller.
glm::vec3 toGlm(Vector3 v) {
  return {v.x, v.y, v.z};
}
}  // namespace

// glm takes columns: each is a rotated axis times its scale, so scale acts before rotation, and
// the last is the position.
glm::mat4 poseMatrix(Vector3 position, Quaternion rotation, Vector3 scale) {
  glm::vec3 x = toGlm(rotation * Vector3::right()) * scale.x;
  glm::vec3 y = toGlm(rotation * Vector3::up()) * scale.y;
  glm::vec3 z = toGlm(rotation * Vector3::forward()) * scale.z;
  return glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0),
                   glm::vec4(toGlm(position), 1));
}

// Climbs to the root, multiplying parents on the left. An override ends the climb, because its
// pose is already in world space; only the scale still comes from the Transform.
glm::mat4 worldMatrix(const Transform& t, const PoseOverride& override) {
  if (override) {
    Vector3 p;
    Quaternion r;
    if (override(t, p, r)) return poseMatrix(p, r, t.lossyScale());
  }
  glm::mat4 local = poseMatrix(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? worldMatrix(*t.parent(), override) * local : local;
}

// The clamps keep the matrix finite: an angle of 180 has no usable tangent, and near 0 or far
// equal to near would divide by zero. Near 0.3 with far 0.1 gives far 0.3003.
glm::mat4 perspectiveLeftHanded(float fieldOfViewDegrees, float aspect, float near, float far) {
  float fov = std::clamp(fieldOfViewDegrees, 1.0f, 179.0f) * kDegToRad;
  near = std::max(near, 1e-4f);
  far = std::max(far, near * 1.001f);
  return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), near, far);
}

glm::mat4 orthographicLeftHanded(float halfHeight, float aspect, float near, float far) {
  // Half height 5 at aspect 1.6 shows 16 by 10 world units.
  float h = std::max(halfHeight, 1e-4f), w = h * std::max(aspect, 1e-4f);
  if (far <= near) far = near + 1e-3f;
  return glm::orthoLH_NO(-w, w, -h, h, near, far);
}

CameraView cameraView(const Camera& camera, float aspect, const PoseOverride& override) {
  CameraView v;
  glm::mat4 world = worldMatrix(camera.transform(), override);
  // The view ignores scale: a scaled parent must not squash the picture.
  glm::vec3 position(world[3]);
  glm::vec3 forward = glm::normalize(glm::vec3(world[2]));
  glm::vec3 up = glm::normalize(glm::vec3(world[1]));
  // Scale under a rotated parent can skew the axes. Forward is kept, and right and up are rebuilt
  // at right angles to it.
  glm::vec3 right = glm::normalize(glm::cross(up, forward));
  up = glm::cross(forward, right);
  glm::mat4 rotation(glm::vec4(right, 0), glm::vec4(up, 0), glm::vec4(forward, 0),
                     glm::vec4(0, 0, 0, 1));
  // The transpose inverts the rotation only because its axes are perpendicular and of unit length.
  v.view = glm::transpose(rotation) * glm::translate(glm::mat4(1.0f), -position);
  v.near = camera.nearClipPlane;
  v.far = camera.farClipPlane;
  v.projection = camera.orthographic
                     ? orthographicLeftHanded(camera.orthographicSize, aspect, v.near, v.far)
                     : perspectiveLeftHanded(camera.fieldOfView, aspect, v.near, v.far);
  v.viewProjection = v.projection * v.view;
  v.position = {position.x, position.y, position.z};
  return v;
}

std::optional<Vector2> worldToScreen(const CameraView& view, Vector3 world, const Rect& viewport) {
  glm::vec4 clip = view.viewProjection * glm::vec4(world.x, world.y, world.z, 1);
  // In a perspective view w is the depth in front of the camera; dividing by a negative one would
  // mirror the point onto the screen. Points off to the side still get a position, outside the
  // viewport.
  if (clip.w <= 1e-6f) return std::nullopt;
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return Vector2{viewport.x + (ndc.x * 0.5f + 0.5f) * viewport.width,
                 viewport.y + (ndc.y * 0.5f + 0.5f) * viewport.height};
}

// glm indexes column first, so the rows are gathered by hand. A point is inside when -w <= x <= w,
// which gives row3 + row0 and row3 - row0, and likewise for y and z.
Frustum Frustum::of(const glm::mat4& m) {
  glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  // With unit normals the plane equation yields a distance, which can be compared with a radius.
  for (glm::vec4& p : f.planes) p /= glm::length(glm::vec3(p));
  return f;
}

// Errs towards true: a sphere just outside a corner can pass all six planes.
bool Frustum::intersectsSphere(const glm::vec3& center, float radius) const {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
  return true;
}

namespace {
// Casters behind the view (towards the light) still throw shadows into it.
constexpr float kBehind = 200.0f;
// How far, as a share of the view slice's radius, the camera may move before a new region.
constexpr float kShadowMargin = 0.25f;
}  // namespace

// Only the near side is pushed out: halfSize 90 gives a box 180 wide and 380 deep.
glm::mat4 ShadowRegion::matrix() const {
  const glm::vec3& c = center;
  const float r = halfSize;
  return glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - r - kBehind, c.z + r) *
         lightView;
}

ShadowRegion fitShadowRegion(Quaternion lightRotation, const CameraView& camera,
                             float fieldOfViewDegrees, float aspect, float distance, int mapSize,
                             const ShadowRegion* previous) {
  // A sphere around the slice of the view that gets shadows; its size does not change as the
  // camera turns, so texels keep their size.
  float near = camera.near, far = std::min(camera.far, std::max(distance, near + 1.0f));
  float tanHalf = std::tan(std::clamp(fieldOfViewDegrees, 1.0f, 179.0f) * 0.5f * kDegToRad);
  float farHalfHeight = far * tanHalf, farHalfWidth = farHalfHeight * aspect;
  glm::mat4 inverseView = glm::inverse(camera.view);
  glm::vec3 forward = glm::normalize(glm::vec3(inverseView[2]));
  float centerDepth = (near + far) * 0.5f;
  glm::vec3 center = glm::vec3(inverseView[3]) + forward * centerDepth;
  // Distance from the slice's middle to its far corners, the farthest points. Near 0.3, far 60, 60
  // degrees and aspect 1.6 give 71.85, so 72 and a halfSize of 90.
  float radius = std::ceil(std::sqrt((far - centerDepth) * (far - centerDepth) +
                                     farHalfHeight * farHalfHeight + farHalfWidth * farHalfWidth));

  ShadowRegion region;
  region.lightView = glm::transpose(poseMatrix({}, lightRotation, Vector3::one()));
  region.halfSize = radius * (1.0f + kShadowMargin);
  glm::vec3 c = glm::vec3(region.lightView * glm::vec4(center, 1));
  // Exact comparison: any turn of the light or change of size calls for a new region.
  if (previous && previous->lightView == region.lightView &&
      previous->halfSize == region.halfSize) {
    glm::vec3 offset = glm::abs(c - previous->center);
    // The slack is the margin, 18 in the example above; within it the sphere still lies inside the
    // old box on each axis.
    if (std::max({offset.x, offset.y, offset.z}) <= region.halfSize - radius) return *previous;
  }
  // Snapping to whole texels makes successive regions sample the same points in light space.
  float texel = 2.0f * region.halfSize / static_cast<float>(std::max(mapSize, 1));
  region.center = glm::round(c / texel) * texel;
  return region;
}

}  // namespace curbside::gl
