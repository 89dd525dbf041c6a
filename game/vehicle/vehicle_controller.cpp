// VehicleController: the engine's raycast vehicle under the player's pedals and steering.
#include "game/vehicle/vehicle_controller.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "game/vehicle/chase_camera.h"

namespace curbside {
namespace {

// Poses wheel `index`'s model from its pose in the chassis object's axes. Below the chassis it
// goes down through the transforms in between rather than out to the world and back, which
// costs a walk up the whole tree for every step; only a model outside the chassis is posed in
// the world.
void placeWheel(Transform& model, const Transform& chassis, const RaycastVehicle& vehicle,
                int index) {
  std::array<const Transform*, 8> between;
  std::size_t count = 0;
  const Transform* link = model.parent();
  for (; link && link != &chassis && count < between.size(); link = link->parent())
    between[count++] = link;
  if (link != &chassis) {
    const WheelState state = vehicle.wheel(index);
    model.setPositionAndRotation(state.position, state.rotation);
    return;
  }
  const WheelState state = vehicle.wheel(index, false);
  Vector3 position = state.localPosition;
  Quaternion rotation = state.localRotation;
  auto divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  for (std::size_t i = count; i-- > 0;) {
    const Transform& t = *between[i];
    const Quaternion undo = t.localRotation().inverse();
    const Vector3 p = undo * (position - t.localPosition());
    position = {divide(p.x, t.localScale().x), divide(p.y, t.localScale().y),
                divide(p.z, t.localScale().z)};
    rotation = undo * rotation;
  }
  model.setLocalPosition(position);
  model.setLocalRotation(count == 0 ? rotation : rotation.normalized());
}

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
  for (Collider* part : gameObject().getComponentsInChildren<Collider>(true)) {
    if (part->isTrigger) continue;
    part->friction = d.bodyFriction;
    part->bounciness = d.bodyBounciness;
  }

  SuspensionTuning wheelTuning;
  wheelTuning.stiffness = s.stiffness;
  wheelTuning.compressionDamping = s.compression;
  wheelTuning.relaxationDamping = s.relaxation;
  wheelTuning.maxTravel = s.travel;
  wheelTuning.frictionSlip = d.grip;
  // The usual cap on a spring's force (6000 N) cannot carry a heavy vehicle over a bump.
  wheelTuning.maxForce = d.mass * -PhysicsWorld::kGravity * 4;
  wheelTuning.rollInfluence = d.rollInfluence;
  const float x = d.trackWidth / 2, y = d.mountHeight(), z = d.wheelbase / 2;
  const Vector3 mounts[kWheelCount] = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
  std::vector<WheelSetup> setups;
  for (int i = 0; i < kWheelCount; ++i)
    setups.push_back({mounts[i], s.restLength, d.wheelRadius, i < 2});

  vehicle_ = std::make_unique<RaycastVehicle>(*physics, *body, setups, wheelTuning);
  vehicle_->setDriver([this](float seconds) { substep(seconds); });
  vehicle_->setWheelsMoved([this] { poseWheels(); });
  body_ = body;
  return true;
}

void VehicleController::teardown() {
  vehicle_.reset();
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
  throttle_ = 0;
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
  if (!body_) return;
  if (body_->isSleeping()) {
    // Asleep at rest: nothing changes until the player asks for something.
    if (!input_.any()) return;
    body_->wakeUp();
  }
  drive(seconds, vehicle_->forwardSpeed());
  vehicle_->updateWheels(seconds);
  groundWheels_ = vehicle_->wheelsInContact();
  if (holding_) holdStill();
}

void VehicleController::drive(float seconds, float v) {
  const VehicleData& d = tuning();
  const DrivingInput& in = input_;
  const float stop = VehicleTuning::kHoldSpeed;
  // A pressed pedal starts gently and builds, so a tap creeps; letting go drops it quickly.
  if (in.throttle > 0) {
    const float rise = d.throttleRise > 0 ? seconds / d.throttleRise : 1.0f;
    throttle_ = std::max(throttle_, VehicleTuning::kThrottleStart * in.throttle);
    throttle_ = moveTowards(throttle_, in.throttle, rise);
  } else {
    throttle_ = moveTowards(throttle_, 0.0f, seconds / VehicleTuning::kThrottleFall);
  }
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
        engine = d.mass * d.acceleration() * throttle_ * taper(v, d.topSpeed());
    } else if (std::fabs(v) > stop) {
      brakeDecel = d.coastDeceleration(v);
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
  // A brake is the most impulse a wheel may take away in one substep.
  const float brakeImpulse =
      engine != 0 ? 0.0f : brakeDecel * d.mass * seconds / std::max(groundWheels_, 1);
  for (int i = 0; i < kWheelCount; ++i) {
    vehicle_->setEngineForce(i, engine / kWheelCount);
    vehicle_->setBrake(i, brakeImpulse);
  }

  // The lock narrows as speed builds; the wheels turn towards it at a limited rate that falls
  // with speed, and come back to centre faster than they went in.
  const float target = in.steer * d.steerLockAt(v);
  const bool turningIn = std::fabs(target) > std::fabs(steerDegrees_) &&
                         (steerDegrees_ == 0 || (target > 0) == (steerDegrees_ > 0));
  const float rate = turningIn ? d.steerRateAt(v) * std::clamp(steerSensitivity, 0.25f, 4.0f)
                               : d.steerReturnRateAt(v);
  steerDegrees_ = moveTowards(steerDegrees_, target, rate * seconds);
  for (int i = 0; i < 2; ++i) vehicle_->setSteering(i, steerDegrees_ * kDegToRad);
}

void VehicleController::holdStill() {
  // On all four wheels nothing should creep: what is left of the motion along the ground
  // and about the vertical goes, while the springs settle.
  if (groundWheels_ < kWheelCount) return;
  const Vector3 up = Vector3::up();
  const Vector3 linear = vehicle_->linearVelocity();
  const Vector3 angular = vehicle_->angularVelocity();
  vehicle_->setVelocity(up * Vector3::dot(linear, up), angular - up * Vector3::dot(angular, up));
}

// Once a frame, after the steps that moved the wheels.
void VehicleController::poseWheels() {
  for (int i = 0; i < kWheelCount && i < static_cast<int>(wheels.size()); ++i)
    if (Transform* wheel = wheels[i].get()) placeWheel(*wheel, transform(), *vehicle_, i);
}

// ---- calls from the game ----

void VehicleController::placeAt(Vector3 position, Quaternion rotation) {
  transform().setPositionAndRotation(position, rotation);
  stopNow();
  steerDegrees_ = 0;
  throttle_ = 0;
  stoppedOnBrake_ = 0;
  reversing_ = false;
  if (vehicle_) vehicle_->resetWheels();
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
  t.field("data", &VehicleController::data)
      .field("wheels", &VehicleController::wheels)
      .field("steerSensitivity", &VehicleController::steerSensitivity);
  t.operation("enableControl", &VehicleController::enableControl)
      .operation("disableControl", &VehicleController::disableControl)
      .operation("stopNow", &VehicleController::stopNow)
      .operation("applyData", &VehicleController::applyData);
}

}  // namespace curbside
