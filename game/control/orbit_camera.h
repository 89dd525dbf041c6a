// OrbitCamera: circles the player's vehicle under finger drags that ease out, spins by itself
// on "r" or while Left Shift is held, and pulls in when a wall stands between it and the
// vehicle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// A camera that circles the player's vehicle under finger drags.
class OrbitCamera : public Behaviour {
 public:
  Ref<Transform> target;
  bool autoRotateOn = false;
  bool autoRotateReverse = false;
  float autoRotateSpeed = 1;
  float originalAutoRotateSpeed = 1;
  float autoRotateSpeedFast = 5;
  float autoRotateValue = 1;
  float distance = 8, distanceMin = 8, distanceMax = 8;
  float speed = 1, xSpeed = 1, ySpeed = 1;
  float yMinLimit = -20, yMaxLimit = 80;
  float smoothTime = 2;
  float rotationYAxis = 0, rotationXAxis = 0;
  float velocityX = 0, velocityY = 0;
  bool faster = false;
  bool rkeyActive = false;
  bool collision = false;

  void start() override;
  void update() override;
  void lateUpdate() override;

  static float ClampAngle(float angle, float min, float max);

  static void reflect(TypeInfo<OrbitCamera>& t);

 private:
  // Comes in to the first wall between the target and where the camera would stand.
  void pullIn(const Transform& followed, Vector3 pivot, Vector3 wanted);
  // Whether a camera drawn after this object's own clears over all of its picture, as the
  // chase camera does over an orbit camera left on under it: nothing it shows is seen, so it
  // keeps turning but is not placed until it is seen again.
  bool covered();

  // The scene's other cameras and this object's own, as last looked up.
  Ref<Camera> ownCamera_;
  std::vector<Ref<Camera>> otherCameras_;
  std::uint64_t camerasLooked_ = 0;  // tree version of the last look, +1
};

}  // namespace curbside
