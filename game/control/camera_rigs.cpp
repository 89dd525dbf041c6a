// The drag-rotated pivot, the turntable and the camera pose recorder and reset.
#include "game/control/camera_rigs.h"

#include <algorithm>

#include "engine/input/input.h"

namespace curbside {
namespace {

// Turns objects from pointer input and restores a saved camera pose. Mouse movement adds to two
// stored amounts, which each update shrinks towards zero and applies as a turn, so motion eases
// out. The touch turntable has no such carry-over. The pose is shared through static members, so
// it must be recorded before a reset can bring it back.
float lerpTo(float from, float to, float t) {
  return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void CameraController::start() {
  // The callback holds a Ref instead of a bare this, so a call that comes after the controller is
  // gone does nothing.
  Ref<CameraController> self(this);
  subscription_ = MouseMovedSubscription([self](float x, float y) {
    if (CameraController* c = self.get(); c && !c->isDestroying()) c->Rotate(x, y);
  });
}

void CameraController::update() {
  // The amount shrinks before it is applied: at a rate of 0.25, a stored 8 turns the object by 6,
  // then by 4.5.
  _xRotation = lerpTo(_xRotation, 0, _lerpRate);
  _yYRotation = lerpTo(_yYRotation, 0, _lerpRate);
  transform().setEulerAngles(transform().eulerAngles() + Vector3{0, _xRotation, -_yYRotation});
}

void CameraController::onDestroy() {
  subscription_.reset();
}

void CameraController::Rotate(float xMovement, float yMovement) {
  _xRotation += xMovement;
  _yYRotation += yMovement;
}

void CameraController::reflect(TypeInfo<CameraController>& t) {
  t.field("_lerpRate", &CameraController::_lerpRate)
      .field("_xRotation", &CameraController::_xRotation)
      .field("_yYRotation", &CameraController::_yYRotation);
}

void rotatetion::update() {
  if (Input::touchCount() == 0) return;
  Touch touch = Input::getTouch(0);
  if (touch.phase != TouchPhase::moved) return;
  // A movement of 20 at a modifier of 0.5 gives an angle of -10 about y.
  rotationY = Quaternion::euler(0, -touch.deltaPosition.x * rotatespeedModifier, 0);
  transform().setRotation(rotationY * transform().rotation());
}

void rotatetion::reflect(TypeInfo<rotatetion>& t) {
  t.field("rotatespeedModifier", &rotatetion::rotatespeedModifier)
      .field("rotationY", &rotatetion::rotationY);
}

// With several of these, the last one to start sets the pose that reset uses.
void camposeobject::start() {
  resetplayer::myposition = transform().position();
  resetplayer::myrotation = transform().rotation();
}

Vector3 resetplayer::myposition;
Quaternion resetplayer::myrotation = Quaternion::identity();

void resetplayer::reset() {
  GameObject* camera = camraa.get();
  if (!camera) return;
  camera->transform().setPosition(myposition);
  camera->transform().setRotation(myrotation);
}

void resetplayer::reflect(TypeInfo<resetplayer>& t) {
  t.field("camraa", &resetplayer::camraa);
  t.operation("reset", &resetplayer::reset);
}

}  // namespace curbside
