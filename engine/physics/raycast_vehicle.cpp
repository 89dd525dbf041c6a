// RaycastVehicle: Bullet's raycast vehicle on the engine's precise wheel rays.
#include "engine/physics/raycast_vehicle.h"

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/physics/bullet_math.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/solid_ray.h"

namespace curbside {

// Bullet's objects for one vehicle, defined here so the header needs no Bullet types. Member order
// matters: the vehicle is built with a pointer to the raycaster, so the raycaster must be declared
// before it and is destroyed after it.
struct RaycastVehicle::Parts {
  Parts(const btCollisionWorld& world, btRigidBody& chassis,
        const btRaycastVehicle::btVehicleTuning& tuning)
      : body(chassis), raycaster(world, chassis), vehicle(tuning, &chassis, &raycaster) {}

  btRigidBody& body;  // the chassis' Bullet side, valid while the chassis component is
  physics_detail::WheelRaycaster raycaster;
  btRaycastVehicle vehicle;
  // A copy, because the mounts stay where the constructor put them. wheel() adds it back to get
  // from Bullet's axes to the object's.
  Vector3 centerOfMass;  // the chassis' when the mounts were placed
};

RaycastVehicle::RaycastVehicle(PhysicsWorld& physics, Rigidbody& chassis,
                               const std::vector<WheelSetup>& wheels,
                               const SuspensionTuning& tuning)
    : physics_(physics), chassis_(chassis) {
  btRaycastVehicle::btVehicleTuning t;
  t.m_suspensionStiffness = tuning.stiffness;
  t.m_suspensionCompression = tuning.compressionDamping;
  t.m_suspensionDamping = tuning.relaxationDamping;
  // Bullet wants centimetres here: 5 m becomes 500.
  t.m_maxSuspensionTravelCm = tuning.maxTravel * 100;
  t.m_frictionSlip = tuning.frictionSlip;
  t.m_maxSuspensionForce = tuning.maxForce;
  // bulletBody() applies pending changes first, so the vehicle is built on an up-to-date body.
  parts_ = std::make_unique<Parts>(physics.bullet_->world, *chassis.bulletBody(), t);
  // The wheels push the chassis every substep, asleep or not: it stays a body Bullet steps.
  chassis.mayRest_ = false;
  // Takes the chassis back if it had already been set aside as a static object.
  physics.wake(chassis);
  btRaycastVehicle& vehicle = parts_->vehicle;
  // Right is x, up is y and forward is z. forwardSpeed() relies on the same choice when it reads
  // column 2.
  vehicle.setCoordinateSystem(0, 1, 2);
  parts_->centerOfMass = chassis.centerOfMass;
  // With the centre of mass at (0, -0.1, 0), a mount at (0.8, 0.2, 1.3) goes to Bullet as (0.8,
  // 0.3, 1.3).
  for (const WheelSetup& w : wheels) {
    // Bullet's chassis axes start at the centre of mass.
    btWheelInfo& info =
        vehicle.addWheel(toBullet(w.mount - chassis.centerOfMass), btVector3(0, -1, 0),
                         btVector3(-1, 0, 0), w.restLength, w.radius, t, w.front);
    // Bullet's tuning struct has no roll influence, so it is set on each wheel. The reference
    // points into the vehicle's wheel array, which the next addWheel may move, so it must not be
    // kept.
    info.m_rollInfluence = tuning.rollInfluence;
  }
  substepId_ = physics.addSubstepCallback([this](float seconds) { substep(seconds); });
  drawId_ = physics.addDrawCallback([this] { drawn(); });
}

// Both callbacks hold this object's address, so they have to go with it. The physics world must
// therefore outlive the vehicle.
RaycastVehicle::~RaycastVehicle() {
  physics_.removeSubstepCallback(substepId_);
  physics_.removeDrawCallback(drawId_);
}

void RaycastVehicle::setDriver(std::function<void(float)> driver) {
  driver_ = std::move(driver);
}

void RaycastVehicle::setWheelsMoved(std::function<void()> poser) {
  poser_ = std::move(poser);
}

void RaycastVehicle::substep(float seconds) {
  // Tested before the body is touched, since parts_->body refers to memory the chassis component
  // owns.
  if (!chassis_ || !driver_) return;
  const btRigidBody& rb = parts_->body;
  // Out of the world (disabled) or kinematic (frozen): the wheels have nothing to do.
  if (!rb.getBroadphaseHandle() || rb.getInvMass() == 0) return;
  driver_(seconds);
}

// Folds all updateWheels calls since the last frame into one call of the poser: two steps of two
// substeps still pose once, and a frame without a step poses nothing.
void RaycastVehicle::drawn() {
  if (!moved_) return;
  moved_ = false;
  if (poser_ && chassis_) poser_();
}

void RaycastVehicle::updateWheels(float seconds) {
  parts_->vehicle.updateVehicle(seconds);
  moved_ = true;
}

int RaycastVehicle::wheelCount() const {
  return parts_->vehicle.getNumWheels();
}

// Bullet guards a wheel index with no more than an assertion, so the setters and wheel() ask here
// first.
bool RaycastVehicle::valid(int wheel) const {
  return wheel >= 0 && wheel < wheelCount();
}

// Bullet keeps the force until it is set again, so letting go of the throttle takes a call with 0.
// Brake and steering hold in the same way.
void RaycastVehicle::setEngineForce(int wheel, float newtons) {
  if (!valid(wheel)) return;
  parts_->vehicle.applyEngineForce(newtons, wheel);
}

void RaycastVehicle::setBrake(int wheel, float impulse) {
  if (!valid(wheel)) return;
  parts_->vehicle.setBrake(impulse, wheel);
}

void RaycastVehicle::setSteering(int wheel, float radians) {
  if (!valid(wheel)) return;
  parts_->vehicle.setSteeringValue(radians, wheel);
}

void RaycastVehicle::resetWheels() {
  btRaycastVehicle& vehicle = parts_->vehicle;
  // Resets the springs but leaves steering and rotation alone, hence the loop below. Engine force
  // and brake keep their values.
  vehicle.resetSuspension();
  for (int i = 0; i < vehicle.getNumWheels(); ++i) {
    vehicle.setSteeringValue(0, i);
    btWheelInfo& info = vehicle.getWheelInfo(i);
    info.m_rotation = 0;
    // Bullet goes on turning a wheel in the air by its last rotation step, so clearing the angle
    // alone would let it spin on.
    info.m_deltaRotation = 0;
  }
}

int RaycastVehicle::wheelsInContact() const {
  int count = 0;
  for (int i = 0; i < parts_->vehicle.getNumWheels(); ++i)
    if (parts_->vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact) ++count;
  return count;
}

WheelState RaycastVehicle::wheel(int index, bool inWorld) const {
  if (!valid(index)) return {};
  const btWheelInfo& info = parts_->vehicle.getWheelInfo(index);
  WheelState state;
  state.inContact = info.m_raycastInfo.m_isInContact;
  state.suspensionLength = info.m_raycastInfo.m_suspensionLength;
  state.spin = info.m_rotation;
  state.steering = info.m_steering;
  // Bullet's own wheel pose, worked out in the chassis' axes rather than the world's: turned
  // about the suspension, then rolled about the axle. Its wheel basis (-axle, up, forward) is
  // the chassis' own for the axes these wheels are built with.
  const btVector3 up = -info.m_wheelDirectionCS;
  // The axle points along -x, so the negated angle rolls the top of the wheel towards +z as the
  // rotation grows.
  const btQuaternion turn =
      btQuaternion(up, info.m_steering) * btQuaternion(info.m_wheelAxleCS, -info.m_rotation);
  const btVector3 centre = info.m_chassisConnectionPointCS +
                           info.m_wheelDirectionCS * info.m_raycastInfo.m_suspensionLength;
  // Continuing the constructor's example, a connection at y 0.3 with a suspension length of 0.25
  // gives 0.05 from the centre of mass and -0.05 from the object's origin, which is the mount's
  // 0.2 less 0.25.
  state.localPosition = fromBullet(centre) + parts_->centerOfMass;
  state.localRotation = fromBullet(turn);
  if (!inWorld) return state;
  const btTransform& pose = parts_->body.getWorldTransform();
  // The body's transform sits at its centre of mass, so the centre goes in without the offset
  // added above.
  state.position = fromBullet(pose * centre);
  state.rotation = fromBullet(pose.getRotation() * turn);
  return state;
}

float RaycastVehicle::forwardSpeed() const {
  const btRigidBody& rb = parts_->body;
  // The third column is the body's z axis in the world. The dot product keeps the sign, so
  // reversing at 5 m/s reads -5.
  const btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
  return static_cast<float>(forward.dot(rb.getLinearVelocity()));
}

Vector3 RaycastVehicle::linearVelocity() const {
  return fromBullet(parts_->body.getLinearVelocity());
}

Vector3 RaycastVehicle::angularVelocity() const {
  return fromBullet(parts_->body.getAngularVelocity());
}

// Writes to the Bullet body directly, because Rigidbody::setVelocity would also poke it awake. The
// turn rate is in radians here, not in degrees.
void RaycastVehicle::setVelocity(Vector3 linear, Vector3 angularRadians) {
  parts_->body.setLinearVelocity(toBullet(linear));
  parts_->body.setAngularVelocity(toBullet(angularRadians));
}

}  // namespace curbside
