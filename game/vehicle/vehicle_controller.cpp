// VehicleController: Bullet's raycast vehicle under the player's pedals and steering.
#include "game/vehicle/vehicle_controller.h"

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "game/vehicle/chase_camera.h"
#include "game/vehicle/solid_ray.h"

namespace curbside {
namespace {

// Full force up to a band below the limit, then falling to none at it.
float taper(float speed, float limit) {
  const float band = std::max(0.1f * limit, 0.25f);
  return clamp((limit - speed) / band, 0.0f, 1.0f);
}

}  // namespace

VehicleController::VehicleController() : defaults_(std::make_shared<VehicleData>()) {}

VehicleController::~VehicleController() {
  teardown();
}

const VehicleData& VehicleController::tuning() const {
  const VehicleData* d = data.get();
  return d ? *d : *defaults_;
}

bool VehicleController::build() {
  if (vehicle_) return true;
  if (!Engine::exists()) return false;
  PhysicsWorld* physics = Engine::current().findSystem<PhysicsWorld>();
  if (!physics) return false;
  Rigidbody* body = getComponent<Rigidbody>();
  if (!body) {
    if (!reportedMissingBody_)
      Log::error(gameObject().path() + " (VehicleController): needs a Rigidbody on its object");
    reportedMissingBody_ = true;
    return false;
  }
  const VehicleData& d = tuning();
  const SuspensionData& s = d.suspension;
  body->mass = d.mass;
  body->centerOfMass = d.centerOfMass;
  btRigidBody* rb = body->bulletBody();

  btRaycastVehicle::btVehicleTuning wheelTuning;
  wheelTuning.m_suspensionStiffness = s.stiffness;
  wheelTuning.m_suspensionCompression = s.compression;
  wheelTuning.m_suspensionDamping = s.relaxation;
  wheelTuning.m_maxSuspensionTravelCm = s.travel * 100;
  wheelTuning.m_frictionSlip = d.grip;
  // Bullet's default cap (6000 N) cannot carry a heavy vehicle over a bump.
  wheelTuning.m_maxSuspensionForce = d.mass * -PhysicsWorld::kGravity * 4;

  raycaster_ = std::make_unique<WheelRaycaster>(physics->dynamicsWorld(), *rb);
  vehicle_ = std::make_unique<btRaycastVehicle>(wheelTuning, rb, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);
  const float x = d.trackWidth / 2, y = d.mountHeight(), z = d.wheelbase / 2;
  const Vector3 mounts[kWheelCount] = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
  for (int i = 0; i < kWheelCount; ++i) {
    // Bullet's chassis axes start at the centre of mass.
    btWheelInfo& wheel =
        vehicle_->addWheel(toBullet(mounts[i] - d.centerOfMass), btVector3(0, -1, 0),
                           btVector3(-1, 0, 0), s.restLength, d.wheelRadius, wheelTuning, i < 2);
    wheel.m_rollInfluence = d.rollInfluence;
  }
  body_ = body;
  chassis_ = rb;
  physics_ = physics;
  callbackId_ = physics->addSubstepCallback([this](float seconds) { substep(seconds); });
  return true;
}

void VehicleController::teardown() {
  if (physics_ && callbackId_) physics_->removeSubstepCallback(callbackId_);
  callbackId_ = 0;
  physics_ = nullptr;
  vehicle_.reset();
  raycaster_.reset();
  chassis_ = nullptr;
  groundWheels_ = 0;
}

void VehicleController::applyData() {
  teardown();
  build();
}

void VehicleController::awake() {
  build();
}

void VehicleController::onEnable() {
  build();
}

void VehicleController::onDisable() {
  input_ = {};
}

void VehicleController::fixedUpdate() {
  build();
  input_ = DrivingInputs::read();
}

void VehicleController::onDestroy() {
  teardown();
}

// ---- each substep ----

void VehicleController::substep(float seconds) {
  if (!vehicle_ || !body_) return;
  btRigidBody& rb = *chassis_;
  // Out of the world (disabled) or kinematic (frozen): the wheels have nothing to do.
  if (!rb.getBroadphaseHandle() || rb.getInvMass() == 0) return;
  if (!rb.isActive()) {
    // Asleep at rest: nothing changes until the player asks for something.
    if (!input_.any()) return;
    rb.activate(true);
  }
  const btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
  drive(seconds, static_cast<float>(forward.dot(rb.getLinearVelocity())));
  vehicle_->updateVehicle(seconds);
  groundWheels_ = 0;
  for (int i = 0; i < kWheelCount; ++i)
    if (vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact) ++groundWheels_;
  if (holding_) holdStill();
  poseWheels();
}

void VehicleController::drive(float seconds, float v) {
  const VehicleData& d = tuning();
  const DrivingInput& in = input_;
  const float stop = VehicleTuning::kHoldSpeed;
  float engine = 0;      // newtons in all, shared by the four wheels
  float brakeDecel = 0;  // metres per second squared asked of the brakes
  holding_ = false;
  if (in.brake > 0) {
    // Pressed again while still rolling back: the player means to carry on reversing, so the
    // car neither stops dead nor waits out the pause.
    if (!reversing_ && v < -stop) reversing_ = true;
    if (!reversing_ && v > stop) {
      brakeDecel = d.brakeDeceleration * in.brake;
      stoppedOnBrake_ = 0;
    } else if (!reversing_) {
      holding_ = true;
      stoppedOnBrake_ += seconds;
      reversing_ = stoppedOnBrake_ >= VehicleTuning::kReversePause;
    }
    if (reversing_) {
      holding_ = false;
      const float reverseAcceleration = std::min(d.acceleration(), 4.0f);
      if (-v > VehicleTuning::kReverseTopSpeed)
        brakeDecel = VehicleTuning::kCoastDeceleration;
      else
        engine =
            -d.mass * reverseAcceleration * in.brake * taper(-v, VehicleTuning::kReverseTopSpeed);
    }
  } else {
    reversing_ = false;
    stoppedOnBrake_ = 0;
    if (in.throttle > 0) {
      // Still rolling back: stop first, then drive on.
      if (v < -stop)
        brakeDecel = d.brakeDeceleration * in.throttle;
      else
        engine = d.mass * d.acceleration() * in.throttle * taper(v, d.topSpeed());
    } else if (std::fabs(v) > stop) {
      brakeDecel = VehicleTuning::kCoastDeceleration;
    } else {
      holding_ = true;
    }
  }
  if (in.handbrake > 0) {
    engine = 0;
    reversing_ = false;
    brakeDecel = std::max(brakeDecel, d.brakeDeceleration * in.handbrake);
    holding_ = holding_ || std::fabs(v) <= stop;
  }
  if (holding_) {
    engine = 0;
    brakeDecel = VehicleTuning::kHoldDeceleration;
  }
  // Bullet takes a brake as the most impulse a wheel may give in one substep.
  const float brakeImpulse =
      engine != 0 ? 0.0f : brakeDecel * d.mass * seconds / std::max(groundWheels_, 1);
  for (int i = 0; i < kWheelCount; ++i) {
    vehicle_->applyEngineForce(engine / kWheelCount, i);
    vehicle_->setBrake(brakeImpulse, i);
  }

  // The lock narrows as speed builds; the wheels turn towards it at a limited rate.
  const float lock = d.steerLockAt(v);
  steerDegrees_ = moveTowards(steerDegrees_, in.steer * lock, d.steerRate() * seconds);
  for (int i = 0; i < 2; ++i) vehicle_->setSteeringValue(steerDegrees_ * kDegToRad, i);
}

void VehicleController::holdStill() {
  // On all four wheels nothing should creep: what is left of the motion along the ground
  // and about the vertical goes, while the springs settle.
  if (groundWheels_ < kWheelCount) return;
  btRigidBody& rb = *chassis_;
  const btVector3 up(0, 1, 0);
  const btVector3 linear = rb.getLinearVelocity();
  const btVector3 angular = rb.getAngularVelocity();
  rb.setLinearVelocity(up * linear.dot(up));
  rb.setAngularVelocity(angular - up * angular.dot(up));
}

void VehicleController::poseWheels() {
  const btTransform toChassis = chassis_->getWorldTransform().inverse();
  const Vector3 com = body_->centerOfMass;
  Transform& own = transform();
  for (int i = 0; i < kWheelCount && i < static_cast<int>(wheels.size()); ++i) {
    Transform* wheel = wheels[i].get();
    if (!wheel) continue;
    vehicle_->updateWheelTransform(i, false);
    const btTransform local = toChassis * vehicle_->getWheelInfo(i).m_worldTransform;
    const Vector3 position = fromBullet(local.getOrigin()) + com;
    const Quaternion rotation = fromBullet(local.getRotation());
    if (wheel->parent() == &own) {
      wheel->localPosition = position;
      wheel->localRotation = rotation;
    } else {
      wheel->setPositionAndRotation(own.transformPoint(position), own.rotation() * rotation);
    }
  }
}

// ---- calls from the game ----

void VehicleController::placeAt(Vector3 position, Quaternion rotation) {
  transform().setPositionAndRotation(position, rotation);
  stopNow();
  steerDegrees_ = 0;
  stoppedOnBrake_ = 0;
  reversing_ = false;
  if (vehicle_) {
    vehicle_->resetSuspension();
    for (int i = 0; i < kWheelCount; ++i) {
      vehicle_->setSteeringValue(0, i);
      btWheelInfo& wheel = vehicle_->getWheelInfo(i);
      wheel.m_rotation = 0;
      wheel.m_deltaRotation = 0;
    }
  }
  if (ChaseCamera* camera = ChaseCamera::instance(); camera && camera->target == &transform())
    camera->snap();
}

void VehicleController::stopNow() {
  if (Rigidbody* body = getComponent<Rigidbody>()) {
    body->setVelocity(Vector3::zero());
    body->setAngularVelocity(Vector3::zero());
  }
}

float VehicleController::speed() const {
  const Rigidbody* body = body_.get();
  if (!body) body = getComponent<Rigidbody>();
  return body ? Vector3::dot(body->velocity(), transform().forward()) : 0.0f;
}

int VehicleController::wheelsOnGround() const {
  return vehicle_ ? groundWheels_ : 0;
}

void VehicleController::reflect(TypeInfo<VehicleController>& t) {
  t.field("data", &VehicleController::data).field("wheels", &VehicleController::wheels);
  t.operation("enableControl", &VehicleController::enableControl)
      .operation("disableControl", &VehicleController::disableControl)
      .operation("stopNow", &VehicleController::stopNow)
      .operation("applyData", &VehicleController::applyData);
}

}  // namespace curbside
