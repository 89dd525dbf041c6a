// Rigidbody: puts an object and the colliders below it under the physics simulation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

class btCollisionObject;
class btCompoundShape;
struct btDbvtNode;
class btRigidBody;

namespace curbside {

class Collider;
class PhysicsWorld;
class Transform;

enum class ForceMode {
  force,           // newtons, over the next step
  acceleration,    // metres per second squared, whatever the mass, over the next step
  impulse,         // newton-seconds, at once
  velocityChange,  // metres per second, at once, whatever the mass
};

// A dynamic body is moved by gravity, forces and contacts, and its pose is written back to the
// transform after every physics step. A kinematic one is moved only by its transform or by
// movePosition/moveRotation, and pushes dynamic bodies out of its way. Setting the transform of
// a dynamic body teleports it, keeping its velocity. The fields are read at every physics step.
class Rigidbody : public Component {
 public:
  float mass = 1;
  // Velocity decays as e^(-drag * t); angular velocity likewise with angularDrag.
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // Physics no longer moves the body; its velocities are zeroed.
  bool isKinematic = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  // The point the body turns about and gravity pulls on, in the object's local axes from its
  // origin (unscaled). A vehicle keeps it low so it does not tip over.
  Vector3 centerOfMass;

  Rigidbody();
  ~Rigidbody() override;

  bool freezeRotation() const { return freezeRotationX && freezeRotationY && freezeRotationZ; }
  void setFreezeRotation(bool frozen) {
    freezeRotationX = freezeRotationY = freezeRotationZ = frozen;
  }

  // Metres per second, world axes; zero while kinematic.
  Vector3 velocity() const;
  void setVelocity(Vector3 velocity);
  // Degrees per second about each world axis; zero while kinematic.
  Vector3 angularVelocity() const;
  void setAngularVelocity(Vector3 degreesPerSecond);

  void addForce(Vector3 force, ForceMode mode = ForceMode::force);
  void addForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::force);
  void addTorque(Vector3 torque, ForceMode mode = ForceMode::force);

  // Where a kinematic body is at the end of the next step; its speed on the way pushes what it
  // meets. A dynamic body is teleported there instead.
  void movePosition(Vector3 worldPosition);
  void moveRotation(Quaternion worldRotation);

  void sleep();
  void wakeUp();
  bool isSleeping() const;

  Vector3 worldCenterOfMass() const;
  // The object's pose before the last step, for drawing between physics states.
  Vector3 previousPosition() const { return previousPosition_; }
  Quaternion previousRotation() const { return previousRotation_; }

  void onEnable() override;
  void onDisable() override;

  static void reflect(TypeInfo<Rigidbody>& t);

 private:
  friend class PhysicsWorld;
  friend class ContactTracker;
  friend class RaycastVehicle;

  // The Bullet body, for code that drives it directly. It lives as long as this component and
  // stays out of the Bullet world while the body is disabled. Its origin is the centre of mass.
  // Building it applies pending physics changes when needed.
  btRigidBody* bulletBody();

  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionObject> proxy_;  // its shape among the triggers
  PhysicsWorld* world_ = nullptr;             // while registered
  std::vector<Collider*> parts_;              // solid colliders, in the body's shape
  std::vector<Collider*> triggers_;           // trigger colliders, following the body
  std::size_t slot_ = 0;
  int serial_ = 0;
  bool inWorld_ = false;
  bool needsBuild_ = true;
  bool fieldsApplied_ = false;
  bool poseFailed_ = false;
  bool massFailed_ = false;
  // Its proxy and triggers placed among the triggers at placedPose_ (the Bullet pose, bit for
  // bit) and asleep there until the body moves.
  bool triggersAsleep_ = false;
  std::array<float, 16> placedPose_{};
  // Asleep and set aside in Bullet's world as a static object, which costs its step nothing.
  bool resting_ = false;
  btDbvtNode* restingLeaf_ = nullptr;
  bool mayRest_ = true;  // false for a chassis whose wheels push it every substep
  bool placed_ = false;  // moved by placeBody since the last look for bodies at rest nearby
  bool poked_ = false;   // woken by a call since it was set aside
  // Bounds found clear of bodies at rest, while no body has been set aside since (the world's
  // count of them was clearCount_; 0 for none): the look around stays inside them for nothing.
  std::array<float, 6> clearBounds_{};
  std::uint32_t clearCount_ = 0;
  void poke();
  // The fields as last applied to Bullet, and the centre of mass in use.
  float builtMass_ = 0;
  bool builtKinematic_ = false;
  Vector3 builtCenterOfMass_, comOffset_;
  float appliedDrag_ = 0, appliedAngularDrag_ = 0;
  bool appliedGravity_ = false;
  std::uint8_t appliedFreeze_ = 0;
  // The object's pose as last written or seen, to tell game code's moves from ours, and the
  // local poses up its chain of transforms at that moment: while they are the same bit for bit,
  // so is the pose, and the step need not work it out again.
  struct ChainLink {
    const Transform* transform;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  Vector3 seenPosition_;
  Quaternion seenRotation_;
  std::array<ChainLink, 4> seenChain_{};
  std::uint8_t seenChainLength_ = 0;  // 0: not kept, the pose is worked out at every step
  // Its chain is watched and nothing on it has changed since the seen pose was kept: no need
  // even to compare the chain kept.
  bool chainWatched_ = false;
  Vector3 previousPosition_;
  Quaternion previousRotation_;
  std::optional<Vector3> targetPosition_;
  std::optional<Quaternion> targetRotation_;
};

}  // namespace curbside
