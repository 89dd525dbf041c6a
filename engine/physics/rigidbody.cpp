// Rigidbody: velocities, forces and kinematic moves, applied to its Bullet body.
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_clock.h"

namespace curbside {
namespace {

// Bullet's own thresholds put a body moving under 0.8 m/s to sleep; ours keep slow bodies moving.
constexpr float kSleepSpeed = 0.05f;
// About 2.9 degrees per second. Bullet counts a body as still only while both its speeds are under
// their limits.
constexpr float kSleepTurnRate = 0.05f;  // radians per second

}  // namespace

// The Bullet body exists from the start, without shape or motion state, so velocity calls work
// before the world builds it. A mass above zero makes it dynamic rather than static.
Rigidbody::Rigidbody() {
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, nullptr, btVector3(1, 1, 1));
  body_ = std::make_unique<btRigidBody>(info);
  body_->setSleepingThresholds(kSleepSpeed, kSleepTurnRate);
}

// Covers a body still registered when it is destroyed, whose pointer would otherwise stay in the
// world's list.
Rigidbody::~Rigidbody() {
  if (world_) world_->remove(*this, false);
}

// Without a running engine or an installed physics world the body simply stays unregistered.
void Rigidbody::onEnable() {
  if (!Engine::exists()) return;
  if (PhysicsWorld* world = Engine::current().findSystem<PhysicsWorld>()) world->add(*this);
}

void Rigidbody::onDisable() {
  if (world_) world_->remove(*this, true);
}

Vector3 Rigidbody::velocity() const {
  // Game code may change isKinematic before the Bullet body follows at the next sync; the result
  // is zero while either says kinematic.
  if (isKinematic || builtKinematic_) return Vector3::zero();
  return fromBullet(body_->getLinearVelocity());
}

void Rigidbody::setVelocity(Vector3 velocity) {
  // Looks at the field alone, so a velocity set right after isKinematic is cleared goes to Bullet
  // without waiting for the sync.
  if (isKinematic) return;
  body_->setLinearVelocity(toBullet(velocity));
  poke();
}

Vector3 Rigidbody::angularVelocity() const {
  if (isKinematic || builtKinematic_) return Vector3::zero();
  return fromBullet(body_->getAngularVelocity()) * kRadToDeg;
}

void Rigidbody::setAngularVelocity(Vector3 degreesPerSecond) {
  if (isKinematic) return;
  body_->setAngularVelocity(toBullet(degreesPerSecond * kDegToRad));
  poke();
}

// Forces add up in Bullet for the coming step, while the other two modes change the velocity at
// once. For a mass of 2, a value of 10 is a force of 20 as acceleration, 5 m/s as impulse and 10
// m/s as velocityChange.
void Rigidbody::addForce(Vector3 force, ForceMode mode) {
  if (isKinematic) return;
  // Changes of velocity go through the mass field, which holds even before the body is built.
  switch (mode) {
    case ForceMode::force:
      body_->applyCentralForce(toBullet(force));
      break;
    case ForceMode::acceleration:
      body_->applyCentralForce(toBullet(force * mass));
      break;
    case ForceMode::impulse:
      // The test avoids dividing by a zero mass; such an impulse is dropped.
      if (mass > 0) body_->setLinearVelocity(body_->getLinearVelocity() + toBullet(force / mass));
      break;
    case ForceMode::velocityChange:
      body_->setLinearVelocity(body_->getLinearVelocity() + toBullet(force));
      break;
  }
  poke();
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  if (isKinematic) return;
  // Bullet wants the point relative to the centre of mass, in world axes. An arm of (0, 0, 2)
  // under a force of (0, 10, 0) gives a torque of (-20, 0, 0).
  btVector3 arm = toBullet(worldPoint - worldCenterOfMass());
  switch (mode) {
    case ForceMode::force:
      body_->applyForce(toBullet(force), arm);
      break;
    case ForceMode::acceleration:
      body_->applyForce(toBullet(force * mass), arm);
      break;
    case ForceMode::impulse:
      body_->applyImpulse(toBullet(force), arm);
      break;
    case ForceMode::velocityChange:
      body_->applyImpulse(toBullet(force * mass), arm);
      break;
  }
  poke();
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
  if (isKinematic) return;
  // The two mass-free modes take degrees per second (squared), like angularVelocity.
  switch (mode) {
    case ForceMode::force:
      body_->applyTorque(toBullet(torque));
      break;
    case ForceMode::impulse:
      body_->applyTorqueImpulse(toBullet(torque));
      break;
    case ForceMode::acceleration:
      // Applied as the velocity gained in one fixed step, which needs no inertia. At 1/60 s a
      // step, 60 degrees per second squared adds 1 degree per second per call, so a lasting push
      // takes one call each step.
      body_->setAngularVelocity(
          body_->getAngularVelocity() +
          toBullet(torque * (kDegToRad * static_cast<float>(Clock::kFixedDeltaTime))));
      break;
    case ForceMode::velocityChange:
      body_->setAngularVelocity(body_->getAngularVelocity() + toBullet(torque * kDegToRad));
      break;
  }
  poke();
}

// Records the target without moving anything yet; a second call before the world takes it up
// replaces the first.
void Rigidbody::movePosition(Vector3 worldPosition) {
  targetPosition_ = worldPosition;
}

void Rigidbody::moveRotation(Quaternion worldRotation) {
  targetRotation_ = worldRotation.normalized();
}

// Velocities are cleared so the body does not resume its old motion when woken. There is no poke()
// here, as it would undo the sleep.
void Rigidbody::sleep() {
  if (isKinematic || builtKinematic_) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
  poke();
}

bool Rigidbody::isSleeping() const {
  return body_->getActivationState() == ISLAND_SLEEPING;
}

// Scale is left out: centerOfMass is in world units along the object's axes. It follows the
// Transform, which during a substep still holds the last step's pose.
Vector3 Rigidbody::worldCenterOfMass() const {
  return transform().position() + transform().rotation() * centerOfMass;
}

void Rigidbody::poke() {
  // Forced, because Bullet otherwise ignores the call on static and kinematic objects, and a body
  // set aside is static. It also restarts the time the body has been still.
  body_->activate(true);
  poked_ = true;  // a body set aside is taken back before the next step
}

// Syncs the whole world first if this body is unbuilt or not yet in it. Without a world the body
// is returned as it is. The pointer stays owned by this component.
btRigidBody* Rigidbody::bulletBody() {
  if (world_ && (needsBuild_ || !inWorld_)) world_->syncTransforms();
  return body_.get();
}

// Only settings are registered; velocities and kinematic targets are not.
void Rigidbody::reflect(TypeInfo<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("freezeRotationX", &Rigidbody::freezeRotationX)
      .field("freezeRotationY", &Rigidbody::freezeRotationY)
      .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
      .field("centerOfMass", &Rigidbody::centerOfMass);
}

}  // namespace curbside
