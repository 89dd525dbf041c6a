// RaycastVehicle: a rigid body carried on wheels that are rays, each with a spring, a damper and
// tyre grip. The wheel rays see solid geometry only (the precise ray of PhysicsWorld), and the
// wheels act on the chassis inside every physics substep.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/physics/rigidbody.h"

namespace curbside {

class PhysicsWorld;

// One wheel: its suspension hangs straight down from the mount and it rolls about the chassis'
// x axis.
struct WheelSetup {
  // Where the suspension is attached, in the chassis object's local axes from its origin
  // (unscaled).
  Vector3 mount;
  float restLength = 0.3f;  // suspension length under no load
  float radius = 0.3f;
  bool front = false;
};

// Shared by every wheel.
struct SuspensionTuning {
  float stiffness = 5.88f;           // spring force per metre of compression, per kg of chassis
  float compressionDamping = 0.83f;  // while the spring shortens
  float relaxationDamping = 0.88f;   // while it lengthens
  float maxTravel = 5;               // metres the wheel may move from rest
  float maxForce = 6000;             // newtons a spring can push with at most
  float frictionSlip = 10.5f;        // tyre grip
  // How much of the tyres' sideways push rolls the chassis (0: none, 1: all).
  float rollInfluence = 0.1f;
};

// A wheel as of the last wheel update.
struct WheelState {
  bool inContact = false;      // its ray met a solid surface
  float suspensionLength = 0;  // from the mount to the wheel's centre, metres
  float spin = 0;              // radians rolled about the axle since the last reset
  float steering = 0;          // radians about the chassis' up axis, positive to the right
  // Where it is drawn: the wheel's centre and turn in the chassis object's local axes, and the
  // same in the world as the simulation has the chassis.
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 position;
  Quaternion rotation;
};

class RaycastVehicle {
 public:
  // The mounts are placed against the chassis' centre of mass as it stands now; pending physics
  // changes are applied first. The vehicle acts while the chassis is in `physics`' world.
  RaycastVehicle(PhysicsWorld& physics, Rigidbody& chassis, const std::vector<WheelSetup>& wheels,
                 const SuspensionTuning& tuning);
  ~RaycastVehicle();
  RaycastVehicle(const RaycastVehicle&) = delete;
  RaycastVehicle& operator=(const RaycastVehicle&) = delete;

  // Runs inside every physics substep, with its length in seconds, while the chassis is in the
  // world and dynamic: the place to set the controls and call updateWheels. A substep that does
  // not call it leaves the chassis to gravity and contacts alone. It must not add or remove
  // bodies or colliders.
  void setDriver(std::function<void(float seconds)> driver);
  // Runs once a frame before it is drawn, when the wheels moved in that frame's steps: the place
  // to pose wheel models from wheel(). Nothing in the simulation reads the poses, so they are
  // not worked out for every substep.
  void setWheelsMoved(std::function<void()> poser);

  // Casts the wheel rays, and pushes the chassis with springs, engine force, brakes and grip.
  void updateWheels(float seconds);

  // Wheels are numbered in the order they were set up; calls with another number do nothing
  // (and wheel() reads a default state).
  int wheelCount() const;
  // Newtons along the wheel's heading; negative drives backwards.
  void setEngineForce(int wheel, float newtons);
  // The most impulse (newton-seconds) the wheel's brake may take away in one update.
  void setBrake(int wheel, float impulse);
  void setSteering(int wheel, float radians);
  // Springs at rest, wheels straight and not turning.
  void resetWheels();

  int wheelsInContact() const;
  // `inWorld` false leaves the world pose (position, rotation) at its defaults, for a caller
  // that poses the wheel in the chassis' axes and need not pay for it.
  WheelState wheel(int index, bool inWorld = true) const;

  // The chassis' motion as Bullet has it now, inside a substep too, where the chassis' Transform
  // still holds the pose of the last step.
  float forwardSpeed() const;       // metres per second along its forward (+z) axis
  Vector3 linearVelocity() const;   // metres per second
  Vector3 angularVelocity() const;  // radians per second
  // Sets both without waking the chassis or changing how long it has been still.
  void setVelocity(Vector3 linear, Vector3 angularRadians);

 private:
  struct Parts;

  void substep(float seconds);
  void drawn();
  bool valid(int wheel) const;

  std::unique_ptr<Parts> parts_;
  PhysicsWorld& physics_;
  Ref<Rigidbody> chassis_;
  std::function<void(float)> driver_;
  std::function<void()> poser_;
  int substepId_ = 0;
  int drawId_ = 0;
  bool moved_ = false;
};

}  // namespace curbside
