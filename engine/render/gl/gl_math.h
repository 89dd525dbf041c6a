// Matrix maths of the renderer: object poses, camera views and the one place where the world's
// left-handed axes (x right, y up, z forward) meet OpenGL's clip space: the projections.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include <glm/mat4x4.hpp>

#include "engine/core/quaternion.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace curbside {

class Camera;
class Transform;

// Supplies an object's world position and rotation instead of its Transform (poses interpolated
// between physics states); returns false to use the Transform.
using PoseOverride = std::function<bool(const Transform&, Vector3& position, Quaternion& rotation)>;

namespace gl {

// Scale, then rotation, then translation, in world axes.
glm::mat4 poseMatrix(Vector3 position, Quaternion rotation, Vector3 scale);
// An object's local-to-world matrix through its parents; the override, when set, places any
// object on the way up.
glm::mat4 worldMatrix(const Transform& transform, const PoseOverride& override = {});

// The view looks along the camera's forward (+z); both projections keep +z as the depth axis
// and map it to OpenGL's -1..1, so nothing mirrors and clockwise fronts stay clockwise.
glm::mat4 perspectiveLeftHanded(float fieldOfViewDegrees, float aspect, float near, float far);
glm::mat4 orthographicLeftHanded(float halfHeight, float aspect, float near, float far);

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::mat4 viewProjection{1.0f};
  Vector3 position;
  float near = 0.3f, far = 1000.0f;
};
CameraView cameraView(const Camera& camera, float aspect, const PoseOverride& override = {});

// Where a world point lands in a viewport (pixels, origin bottom left); nothing when it is
// behind the camera.
std::optional<Vector2> worldToScreen(const CameraView& view, Vector3 world, const Rect& viewport);

// The six planes of a view-projection matrix, normals pointing inwards.
struct Frustum {
  std::array<glm::vec4, 6> planes;
  static Frustum of(const glm::mat4& viewProjection);
  bool intersectsSphere(const glm::vec3& center, float radius) const;
};

// The box an orthographic light view covers: a cube in the light's axes around the camera's
// view out to some distance, with a margin so it outlives small camera moves.
struct ShadowRegion {
  glm::mat4 lightView{1.0f};  // the light's rotation, inverted
  glm::vec3 center{0.0f};     // in light space, on whole shadow-map texels
  float halfSize = 0;
  glm::mat4 matrix() const;
};

// The region for this view. `previous` is kept while the view's slice stays inside it, so a
// camera moving a little keeps the same matrix and the shadow map drawn with it; a new region
// is centred on the view, on the map's texels, so shadow edges stay still.
ShadowRegion fitShadowRegion(Quaternion lightRotation, const CameraView& camera,
                             float fieldOfViewDegrees, float aspect, float distance, int mapSize,
                             const ShadowRegion* previous = nullptr);

}  // namespace gl
}  // namespace curbside
