// Camera lookup in the running engine's world.
#include "engine/render/camera.h"

#include <array>

#include <algorithm>

#include "engine/scene/engine.h"

namespace curbside {

// Finds cameras by asking the current engine's world anew on each call, so no list is kept that
// could go stale. Without an engine the lookups answer null or an empty list. The clear-mode names
// stand in the order of CameraClear's values, so index 2 names depthOnly.
std::span<const char* const> enumNames(CameraClear) {
  static constexpr std::array<const char*, 3> kNames = {"Sky", "SolidColor", "DepthOnly"};
  return kNames;
}

// Takes the first match in the world's own order; depth plays no part.
Camera* Camera::main() {
  if (!Engine::exists()) return nullptr;
  for (Camera* camera : Engine::current().world().findObjectsOfType<Camera>())
    if (camera->compareTag(kMainCameraTag)) return camera;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  if (!Engine::exists()) return {};
  std::vector<Camera*> cameras = Engine::current().world().findObjectsOfType<Camera>();
  // Stable, so equal depths keep the world's order: depths 1, 0, 1 become the second camera, then
  // the first, then the third.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

void Camera::reflect(TypeInfo<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("viewport", &Camera::viewport)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize);
}

}  // namespace curbside
