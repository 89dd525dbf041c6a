// OrbitCamera: auto-rotation keys, drag velocity, clamped pitch and wall pull-in.
#include "game/control/orbit_camera.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/vehicle/drawn_pose.h"

namespace curbside {
namespace {

float lerpTo(float from, float to, float t) {
  return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

// Angles of 180..360 read as the negative angles they stand for, so a camera pitched a little
// upwards starts inside the pitch bounds.
float signedAngle(float degrees) {
  return degrees > 180 ? degrees - 360 : degrees;
}

// A vehicle is a handful of boxes; a line that still meets its own after this many gives up.
constexpr int kOwnCollidersPassed = 8;

// Whether `over` covers all of `under`: then it covers it in pixels too, whatever the screen.
bool covers(const Rect& over, const Rect& under) {
  return over.xMin() <= under.xMin() && over.yMin() <= under.yMin() &&
         over.xMax() >= under.xMax() && over.yMax() >= under.yMax();
}

bool ownedBy(const RaycastHit& hit, const Transform& followed, const Rigidbody* ownBody) {
  if (!hit.collider) return false;
  if (ownBody && hit.rigidbody() == ownBody) return true;
  for (const Transform* t = &hit.collider->transform(); t; t = t->parent())
    if (t == &followed) return true;
  return false;
}

}  // namespace

void OrbitCamera::start() {
  autoRotateValue = 1;
  rkeyActive = autoRotateOn;
  Vector3 angles = transform().eulerAngles();
  rotationYAxis = angles.y;
  rotationXAxis = signedAngle(angles.x);
  originalAutoRotateSpeed = autoRotateSpeed;
  if (Rigidbody* body = getComponent<Rigidbody>()) body->setFreezeRotation(true);
}

void OrbitCamera::update() {
  if (GameObject* player = world().findWithTag("Player"); player && target != &player->transform())
    target = &player->transform();
  if (autoRotateOn) velocityX += autoRotateSpeed * autoRotateValue * GameClock::deltaTime();
  if (Input::getKeyUp(Key::r)) {
    autoRotateOn = !autoRotateOn;
    rkeyActive = autoRotateOn;
  }
  if (Input::getKeyDown(Key::leftShift) && !faster) {
    faster = true;
    autoRotateOn = true;
    autoRotateSpeed = autoRotateSpeedFast;
  }
  if (Input::getKeyUp(Key::leftShift) && faster) {
    faster = false;
    autoRotateSpeed = originalAutoRotateSpeed;
    if (!rkeyActive) autoRotateOn = false;
  }
  autoRotateValue = autoRotateReverse ? -1.0f : 1.0f;
}

void OrbitCamera::lateUpdate() {
  Transform* followed = target.get();
  if (!followed) {
    Log::warning("Orbit Camera - No Target Set");
    return;
  }
  if (Input::touchCount() > 0) {
    Vector2 moved = Input::getTouch(0).deltaPosition;
    velocityX += xSpeed * moved.x * speed * 0.02f;
    velocityY += ySpeed * moved.y * 0.02f;
  }
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);

  distance = std::clamp(distance - 5 * Input::getAxis("Mouse ScrollWheel"), distanceMin,
                        std::max(distanceMin, distanceMax));
  // Its pose follows from the angles, the distance and the target alone, so one unseen is
  // placed again the frame it is seen; the pull-in changes the distance, so it runs regardless.
  const bool seen = !covered();
  if (seen || collision) {
    const Quaternion rotation = Quaternion::euler(rotationXAxis, rotationYAxis, 0);
    // The body as drawn this frame, so the orbit moves with the picture, not in physics steps.
    const Vector3 pivot = drawnPoseOf(*followed).position;
    if (collision) pullIn(*followed, pivot, pivot + rotation * Vector3{0, 0, -distance});
    if (seen) {
      transform().setRotation(rotation);
      transform().setPosition(rotation * Vector3{0, 0, -distance} + pivot);
    }
  }

  float fade = GameClock::deltaTime() * smoothTime;
  velocityX = lerpTo(velocityX, 0, fade);
  velocityY = lerpTo(velocityY, 0, fade);
}

void OrbitCamera::pullIn(const Transform& followed, Vector3 pivot, Vector3 wanted) {
  PhysicsWorld* physics = Engine::current().findSystem<PhysicsWorld>();
  if (!physics) return;
  const Vector3 path = wanted - pivot;
  const float length = path.magnitude();
  if (length < 1e-4f) return;
  const Vector3 along = path * (1 / length);
  Rigidbody* ownBody = followed.gameObject().getComponentInParent<Rigidbody>();
  // The vehicle's own colliders are not walls: the line goes on past them (a line starting
  // inside a collider does not meet it).
  Vector3 from = pivot;
  RaycastHit hit;
  for (int passed = 0; passed < kOwnCollidersPassed && physics->lineCast(from, wanted, hit);
       ++passed) {
    if (!ownedBy(hit, followed, ownBody)) {
      distance = (hit.point - pivot).magnitude();
      return;
    }
    from = hit.point + along * 0.01f;
  }
}

bool OrbitCamera::covered() {
  // Something placed under it goes where it stands, seen or not.
  if (transform().childCount() > 0) return false;
  // As the renderer orders and skips cameras; equal depths go by scene order, so only a
  // deeper one counts.
  auto coveredNow = [this] {
    const Camera* own = ownCamera_.get();
    if (!own) return false;
    for (const Ref<Camera>& ref : otherCameras_) {
      const Camera* other = ref.get();
      if (other && other->depth > own->depth && other->clearFlags != CameraClear::depthOnly &&
          other->isActiveAndEnabled() && !other->isDestroying() &&
          covers(other->viewport, own->viewport))
        return true;
    }
    return false;
  };
  if (coveredNow()) return true;
  // A camera the last look missed can only cover it, never uncover it, so the scene is
  // searched again only while it is seen, and then once for each change of the tree.
  const std::uint64_t version = world().treeVersion() + 1;
  if (camerasLooked_ == version) return false;
  camerasLooked_ = version;
  ownCamera_ = getComponent<Camera>();
  otherCameras_.clear();
  for (Camera* camera : world().findObjectsOfType<Camera>(true))
    if (camera != ownCamera_.get()) otherCameras_.push_back(camera);
  return coveredNow();
}

float OrbitCamera::ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, std::max(min, max));
}

void OrbitCamera::reflect(TypeInfo<OrbitCamera>& t) {
  t.field("target", &OrbitCamera::target)
      .field("autoRotateOn", &OrbitCamera::autoRotateOn)
      .field("autoRotateReverse", &OrbitCamera::autoRotateReverse)
      .field("autoRotateSpeed", &OrbitCamera::autoRotateSpeed)
      .field("originalAutoRotateSpeed", &OrbitCamera::originalAutoRotateSpeed)
      .field("autoRotateSpeedFast", &OrbitCamera::autoRotateSpeedFast)
      .field("autoRotateValue", &OrbitCamera::autoRotateValue)
      .field("distance", &OrbitCamera::distance)
      .field("distanceMin", &OrbitCamera::distanceMin)
      .field("distanceMax", &OrbitCamera::distanceMax)
      .field("speed", &OrbitCamera::speed)
      .field("xSpeed", &OrbitCamera::xSpeed)
      .field("ySpeed", &OrbitCamera::ySpeed)
      .field("yMinLimit", &OrbitCamera::yMinLimit)
      .field("yMaxLimit", &OrbitCamera::yMaxLimit)
      .field("smoothTime", &OrbitCamera::smoothTime)
      .field("rotationYAxis", &OrbitCamera::rotationYAxis)
      .field("rotationXAxis", &OrbitCamera::rotationXAxis)
      .field("velocityX", &OrbitCamera::velocityX)
      .field("velocityY", &OrbitCamera::velocityY)
      .field("faster", &OrbitCamera::faster)
      .field("rkeyActive", &OrbitCamera::rkeyActive)
      .field("collision", &OrbitCamera::collision);
}

}  // namespace curbside
