// Drawing between physics states: the time left over after a frame's fixed steps and each
// moving body's poses before and after the last step.
#include <algorithm>
#include <functional>

#include "engine/physics/physics_world.h"
#include "engine/scene/game_clock.h"

namespace curbside {

void PhysicsWorld::setInterpolation(bool on) {
  interpolate_ = on;
  moves_.clear();
}

float PhysicsWorld::interpolationFraction() const {
  if (!interpolate_) return 0;
  // The clock has already taken this frame's steps out of its time.
  const double share = GameClock::active().fixedStepRemainder() / Clock::kFixedDeltaTime;
  // Frames of exactly one step leave rounding noise, not a share worth drawing.
  if (share < 1e-5) return 0;
  return static_cast<float>(std::min(share, 1.0));
}

void PhysicsWorld::recordMoves() {
  moves_.clear();
  if (!interpolate_) return;
  // Bodies set aside stand still.
  for (std::size_t i = 0; i < awakeCount_; ++i) {
    const Rigidbody* b = bodies_[i];
    if (!b->inWorld_) continue;
    if (b->previousPosition_ == b->seenPosition_ && b->previousRotation_ == b->seenRotation_)
      continue;
    moves_.push_back({&b->transform(), b, b->previousPosition_, b->seenPosition_,
                      b->previousRotation_, b->seenRotation_});
  }
  std::sort(moves_.begin(), moves_.end(), [](const Move& a, const Move& b) {
    return std::less<const Transform*>()(a.transform, b.transform);
  });
}

void PhysicsWorld::forgetMove(const Rigidbody& body) {
  std::erase_if(moves_, [&](const Move& m) { return m.body == &body; });
}

bool PhysicsWorld::interpolatedPose(const Transform& transform, Vector3& position,
                                    Quaternion& rotation) const {
  if (moves_.empty()) return false;
  auto it = std::lower_bound(moves_.begin(), moves_.end(), &transform,
                             [](const Move& m, const Transform* t) {
                               return std::less<const Transform*>()(m.transform, t);
                             });
  if (it == moves_.end() || it->transform != &transform) return false;
  // Moved by game code since the step: the new pose is drawn as it is.
  if (transform.position() != it->toPosition || transform.rotation() != it->toRotation)
    return false;
  const float f = interpolationFraction();
  position = Vector3::lerp(it->fromPosition, it->toPosition, f);
  rotation = Quaternion::slerp(it->fromRotation, it->toRotation, f);
  return true;
}

void PhysicsWorld::drawnPose(const Transform& transform, Vector3& position,
                             Quaternion& rotation) const {
  // The local poses from the object up to the first moving body, applied to that body's pose.
  Vector3 localPosition = Vector3::zero();
  Quaternion localRotation = Quaternion::identity();
  for (const Transform* t = &transform; t; t = t->parent()) {
    Vector3 p;
    Quaternion r;
    if (interpolatedPose(*t, p, r)) {
      position = p + r * Vector3::scale(t->lossyScale(), localPosition);
      rotation = r * localRotation;
      return;
    }
    localPosition =
        t->localPosition() + t->localRotation() * Vector3::scale(t->localScale(), localPosition);
    localRotation = t->localRotation() * localRotation;
  }
  position = transform.position();
  rotation = transform.rotation();
}

}  // namespace curbside
