// The small camera pieces: CameraController (a pivot turned by pointer drags that die away),
// rotatetion (a one-finger turntable), camposeobject and resetplayer (a camera pose recorded as
// the scene starts and put back by a button).
#pragma once

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "game/control/input_manager.h"

namespace curbside {

// A camera pivot turned by pointer drags that die away.
class CameraController : public Behaviour {
 public:
  float _lerpRate = 0;
  float _xRotation = 0;
  float _yYRotation = 0;

  void start() override;
  void update() override;
  void onDestroy() override;

  // The MouseMoved callback: drags only add up here and are spent by update.
  void Rotate(float xMovement, float yMovement);

  static void reflect(TypeInfo<CameraController>& t);

 private:
  // Also ends with the component itself, so no process-wide callback outlives it.
  MouseMovedSubscription subscription_;
};

// A turntable that one finger dragged sideways turns about the vertical.
class rotatetion : public Behaviour {
 public:
  float rotatespeedModifier = 0.1f;  // degrees per pixel
  Quaternion rotationY;

  void update() override;

  static void reflect(TypeInfo<rotatetion>& t);
};

// Records its camera's pose as the scene starts, for resetplayer to put back.
class camposeobject : public Behaviour {
 public:
  void start() override;

  static void reflect(TypeInfo<camposeobject>&) {}
};

// A button that puts the camera back in the pose recorded as the scene started.
class resetplayer : public Behaviour {
 public:
  // The recorded pose, shared by the whole process.
  static Vector3 myposition;
  static Quaternion myrotation;

  Ref<GameObject> camraa;

  void reset();

  static void reflect(TypeInfo<resetplayer>& t);
};

}  // namespace curbside
