// ChaseCamera: following, framing and keeping clear of walls and the ground.
#include "game/vehicle/chase_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "game/vehicle/drawn_pose.h"

namespace curbside {
namespace {

Ref<ChaseCamera>& activeCamera() {
  static Ref<ChaseCamera> camera;
  return camera;
}

// The heading of a forward vector in degrees, clockwise from +z; `keep` when it points
// straight up or down.
float headingOf(Vector3 forward, float keep) {
  if (forward.x * forward.x + forward.z * forward.z < 1e-4f) return keep;
  return std::atan2(forward.x, forward.z) * kRadToDeg;
}

}  // namespace

ChaseCamera* ChaseCamera::instance() {
  return activeCamera().get();
}

void ChaseCamera::onEnable() {
  activeCamera() = this;
  snapNext_ = true;
}

void ChaseCamera::snap() {
  snapNext_ = true;
  if (Transform* t = target.get()) follow(*t, drawnPoseOf(*t), true, 0);
  snapNext_ = true;
}

void ChaseCamera::lateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  const DrawnPose drawn = drawnPoseOf(*t);
  const bool cut = snapNext_ || followed_.get() != t || distance != framedDistance_ ||
                   height != framedHeight_ ||
                   Vector3::distance(drawn.position, lastSeen_) > kJumpDistance;
  follow(*t, drawn, cut, GameClock::deltaTime());
  if (shake_ > 1e-3f) {
    // Added after the follow, which places the camera from the target alone, so it never builds
    // up; halves about every 60 ms.
    const Vector3 jolt{shakeRandom_.range(-1.0f, 1.0f), shakeRandom_.range(-1.0f, 1.0f),
                       shakeRandom_.range(-1.0f, 1.0f)};
    transform().setPosition(transform().position() + jolt * shake_);
    shake_ *= std::exp(-12.0f * GameClock::deltaTime());
  } else {
    shake_ = 0;
  }
}

void ChaseCamera::shake(float metres) {
  shake_ = std::max(shake_, std::fmax(metres, 0.0f));
}

void ChaseCamera::follow(Transform& followed, const DrawnPose& drawn, bool cut, float seconds) {
  const Vector3 at = drawn.position;
  const float heading = headingOf(drawn.forward(), yaw_);
  if (cut) {
    yaw_ = heading;
    rise_ = at.y;
  } else {
    yaw_ = lerpAngle(yaw_, heading, turnShare_(turnRate, seconds));
    rise_ = lerp(rise_, at.y, riseShare_(riseRate, seconds));
  }
  const Vector3 base{at.x, rise_, at.z};
  const Vector3 pivot = base + Vector3::up() * lookHeight;
  // `distance` behind along the heading: what turning (0, 0, -distance) by the yaw gives.
  const float yaw = yaw_ * kDegToRad;
  const Vector3 wanted =
      base + Vector3(-std::sin(yaw) * distance, height, -std::cos(yaw) * distance);
  const Vector3 placed = clearOf(followed, pivot, wanted);
  const Vector3 look = pivot - placed;
  Transform& own = transform();
  if (look.sqrMagnitude() > 1e-6f)
    own.setPositionAndRotation(placed, Quaternion::lookRotation(look));
  else
    own.setPosition(placed);
  followed_ = followed;
  lastSeen_ = at;
  framedDistance_ = distance;
  framedHeight_ = height;
  snapNext_ = false;
}

Vector3 ChaseCamera::clearOf(const Transform& followed, Vector3 pivot, Vector3 wanted) {
  PhysicsWorld* physics = Engine::exists() ? Engine::current().findSystem<PhysicsWorld>() : nullptr;
  if (!physics) return wanted;
  // A frozen (kinematic) vehicle is not skipped as a moving body, so skip it by name; looked up
  // again only for another target or once the one found is gone.
  Rigidbody* own = ownBody_.get();
  if (!own || bodyOf_.get() != &followed) {
    own = followed.gameObject().getComponentInParent<Rigidbody>();
    ownBody_ = own;
    bodyOf_ = &followed;
  }
  // Both casts in one look at the broadphase, the second as if the first meets nothing, which
  // it mostly does; when it does meet something the second is cast again from where it stops.
  auto below = [this, pivot](Vector3 at, PhysicsWorld::LineCast& ray) {
    ray.from = {at.x, std::fmax(pivot.y, at.y), at.z};
    ray.to = {at.x, at.y - clearance, at.z};
  };
  PhysicsWorld::LineCast rays[2];
  rays[0].from = pivot;
  rays[0].to = wanted;
  below(wanted, rays[1]);
  physics->solidLineCasts(rays, own, true);
  Vector3 placed = wanted;
  // Something between the target and the camera: come in to this side of it.
  if (rays[0].hit) {
    const Vector3 path = wanted - pivot;
    const float reach = std::fmax(rays[0].result.distance - clearance, 0.0f);
    placed = pivot + path.normalized() * reach;
    below(placed, rays[1]);
    physics->solidLineCasts(std::span(rays + 1, 1), own, true);
  }
  // The ground just below: stay above it.
  if (rays[1].hit) {
    const float floor = rays[1].result.point.y + clearance;
    if (placed.y < floor) placed.y = floor;
  }
  return placed;
}

void ChaseCamera::reflect(TypeInfo<ChaseCamera>& t) {
  t.field("target", &ChaseCamera::target)
      .field("distance", &ChaseCamera::distance)
      .field("height", &ChaseCamera::height)
      .field("lookHeight", &ChaseCamera::lookHeight)
      .field("turnRate", &ChaseCamera::turnRate)
      .field("riseRate", &ChaseCamera::riseRate)
      .field("clearance", &ChaseCamera::clearance);
  t.operation("snap", &ChaseCamera::snap);
}

}  // namespace curbside
