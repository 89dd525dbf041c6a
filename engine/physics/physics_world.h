// PhysicsWorld: the Bullet simulation stepped by the frame loop, contact and trigger hooks, ray
// casts, and hooks into each substep and before each drawn frame (for RaycastVehicle).
//
// Each fixed step: pending changes are applied (bodies and colliders added or removed, moved
// transforms, kinematic switches and targets, field changes); Bullet advances by the step in two
// substeps of 1/120 s; dynamic bodies' poses are written to their transforms; then one overlap
// pass over the triggers at the final poses and the touching pairs of the last substep feed the
// contact hooks, in this order: trigger exits, then enters (trigger and collision) of new pairs,
// then trigger stays of every overlapping pair. A hook that changes a body, or adds or removes
// one, takes effect before the next step.
//
// Disabling or deactivating a collider or body ends its trigger pairs with an exit at once, from
// inside that call. Once destroy() has been called an object gets no further contact hooks; its
// pairs end at the next step or when it goes at the end of the frame, whichever comes first, and
// only the other side hears the exit: the components of a destroyed or inactive object get none.
#pragma once

#include <chrono>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/engine.h"

class btCollisionObject;
class btCollisionWorld;
class btDynamicsWorld;

namespace curbside {

class ContactTracker;
namespace physics_detail {
struct BulletWorld;
}

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  // Valid until the end of the frame.
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

class PhysicsWorld;
// Adds the physics world to an engine, once; components find it through the running engine.
PhysicsWorld& installPhysics(Engine& engine);

class PhysicsWorld : public EngineSystem, private TransformWatch {
 public:
  static constexpr float kGravity = -9.81f;
  static constexpr double kSubstep = 1.0 / 120.0;
  // Rays longer than this are cut here: beyond it a float hit point is too coarse to be useful.
  static constexpr float kMaxRayLength = 10000.0f;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void fixedStep(double seconds) override;

  // The first collider the ray meets within maxDistance, against the state of the last step.
  bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
               bool hitTriggers = false) const;
  bool lineCast(Vector3 from, Vector3 to, RaycastHit& hit, bool hitTriggers = false) const;
  // The nearest solid surface between from and to, for wheels and cameras: passes through
  // triggers, through the colliders of `passThrough` and, with skipDynamic, through every
  // dynamic body. Exact on boxes and on bodies made only of boxes, where Bullet's general ray
  // test drifts by centimetres on one as large as a level's ground.
  bool solidLineCast(Vector3 from, Vector3 to, RaycastHit& hit, Rigidbody* passThrough = nullptr,
                     bool skipDynamic = false) const;

  // solidLineCast on each of several segments close together (a fan of sensor rays), from one
  // look at the broadphase over their common bounds: far cheaper than one cast each.
  struct LineCast {
    Vector3 from, to;
    bool hit = false;
    RaycastHit result;
  };
  void solidLineCasts(std::span<LineCast> casts, Rigidbody* passThrough = nullptr,
                      bool skipDynamic = false) const;

  Vector3 gravity() const;
  void setGravity(Vector3 gravity);

  // Applies pending changes now, so ray casts and Bullet see moved or new colliders before the
  // next step. The step does this itself.
  void syncTransforms();

  // Time spent inside Bullet's own stepping (substep callbacks included) since the world was
  // made, for benchmarks that weigh the rest of a frame against it.
  std::chrono::nanoseconds bulletTime() const { return bulletTime_; }
  // Runs before each substep with its length in seconds; returns an id for removal. It must not
  // add or remove bodies or colliders.
  int addSubstepCallback(std::function<void(float)> callback);
  void removeSubstepCallback(int id);
  // Runs once a frame, after the late hooks and before the frame is drawn: for poses only the
  // picture needs. Returns an id for removal.
  int addDrawCallback(std::function<void()> callback);
  void removeDrawCallback(int id);
  void render() override;

  // Drawing between physics states (physics_interpolation.cpp). On except in headless engines,
  // whose frames are whole steps and draw nothing, so their runs stay exactly as simulated.
  void setInterpolation(bool on);
  bool interpolates() const { return interpolate_; }
  // Scaled time accumulated towards the next fixed step, as a share of it (0..1); 0 while
  // interpolation is off.
  float interpolationFraction() const;
  // Where to draw the object of a body the last step moved: between its poses before and after
  // that step, at the fraction. False (draw the Transform) for anything else, and for a body
  // moved directly since that step, so a teleport is drawn as a jump, not smeared across it.
  bool interpolatedPose(const Transform& transform, Vector3& position, Quaternion& rotation) const;
  // The world pose any object is drawn at, children of moving bodies included: what a camera
  // following a body reads in lateUpdate, so it moves with the picture instead of the steps.
  void drawnPose(const Transform& transform, Vector3& position, Quaternion& rotation) const;

  std::size_t colliderCount() const { return colliders_.size(); }
  std::size_t bodyCount() const { return bodies_.size(); }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class RaycastVehicle;
  friend PhysicsWorld& installPhysics(Engine& engine);

  // A body's move over the last step, kept apart from the body so syncs between steps leave it.
  struct Move {
    const Transform* transform;
    const Rigidbody* body;
    Vector3 fromPosition, toPosition;
    Quaternion fromRotation, toRotation;
  };
  struct SubstepCallback {
    int id;
    std::function<void(float)> call;
  };
  struct DrawCallback {
    int id;
    std::function<void()> call;
  };
  template <class T>
  static bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
  // A registered collider and, while watched, the base fields its unmoved check compares. Its
  // chain of transforms, up to the root, is watched instead: a change anywhere on it stops the
  // watch (transformChanged), so the scan over thousands of static zones reads little memory.
  struct ColliderEntry {
    Collider* collider;
    bool watched = false;
    bool trigger = false;
    std::uint8_t shapeSize = 0;  // of its shape's plain fields, or 0 to ask the collider
    Vector3 center;
    const std::byte* shape = nullptr;
    std::array<std::byte, sizeof(Vector3)> shapeSeen{};
  };

  void add(Collider& collider);
  void remove(Collider& collider, bool notify);
  void add(Rigidbody& body);
  void remove(Rigidbody& body, bool notify);
  void markSubtree(Transform& root);
  // bodies_ holds the bodies not set aside first, awakeCount_ of them, then the ones resting:
  // the loops after a step walk only the first part.
  void swapSlots(std::size_t a, std::size_t b);
  void dropBody(Rigidbody& body);
  void toAwake(Rigidbody& body);
  void toResting(Rigidbody& body);

  // Applying changes to colliders (physics_colliders.cpp).
  void syncCollider(Collider& collider);
  void resyncCollider(Collider& collider);
  void attach(Collider& collider, Rigidbody* body);
  void detach(Collider& collider);
  Rigidbody* findBody(const Collider& collider) const;
  void requestAttach(Collider& collider);
  static bool unmoved(const ColliderEntry& entry);
  void watch(Collider& collider);
  // Transforms changed since the last sync (physics_watch.cpp): the colliders below them are
  // looked at again. Watching a chain fails where another watch holds a transform on it.
  void transformChanged(Transform& transform) override;
  void transformGone(Transform& transform) override;
  bool watchChain(Transform& from);
  void takeChanges();
  // For the world's own writes to a transform, which need no second look.
  void forgetChange(Transform& transform);
  void unwatchAll();
  // Keeps watched_ told of the body on a watched transform's object.
  void noteBody(Rigidbody& body, bool present);
  bool buildShape(Collider& collider, Vector3 scale);
  void placeStatic(Collider& collider);
  void removeFrom(btCollisionWorld& world, btCollisionObject* object);
  // To bodies, and their poses written back after a step (physics_bodies.cpp).
  void syncBody(Rigidbody& body);
  void buildBody(Rigidbody& body);
  // The body's chain of local poses kept with its seen pose, and whether it still holds.
  void keepSeenChain(Rigidbody& body);
  static bool seenChainKept(const Rigidbody& body);
  void applyBodyFields(Rigidbody& body);
  void placeBody(Rigidbody& body, Vector3 position, Quaternion rotation, bool teleport);
  void takeOutOfWorld(Rigidbody& body);
  // Bodies asleep cost Bullet's step something each, in every loop over its bodies. One that
  // has gone to sleep is set aside as a static object instead, and taken back (awake) before
  // the step when anything wakes it: game code through its fields or calls, or a moving body
  // coming within reach of it in that step (wakeNearMovers).
  void rest(Rigidbody& body);
  void wake(Rigidbody& body);
  void leaveRest(Rigidbody& body);
  void restSleepers();
  void wakeNearMovers(double seconds);
  void writeBack();
  void placeTriggerWorld();
  void placeTriggers(Rigidbody& body);
  void triggersMoved(Rigidbody& body);
  // Each body's move over the step, for drawing (physics_interpolation.cpp).
  void recordMoves();
  void forgetMove(const Rigidbody& body);
  static void substepHook(btDynamicsWorld* world, float seconds);
  static void afterSubstepHook(btDynamicsWorld* world, float seconds);

  std::unique_ptr<physics_detail::BulletWorld> bullet_;
  std::unique_ptr<ContactTracker> contacts_;
  std::vector<ColliderEntry> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::size_t awakeCount_ = 0;
  std::vector<Rigidbody*> movers_;  // wakeNearMovers' list, kept for its memory
  std::vector<SubstepCallback> substepCallbacks_;
  std::vector<DrawCallback> drawCallbacks_;
  std::chrono::nanoseconds bulletTime_{0};
  int nextCallbackId_ = 1;
  int nextSerial_ = 1;
  int triggerCount_ = 0;           // trigger colliders placed in the trigger world
  int restingCount_ = 0;           // bodies set aside by rest()
  std::uint32_t restedCount_ = 1;  // times rest() has run, from 1
  bool stepping_ = false;
  bool syncing_ = false;
  std::vector<Collider*> leaving_;
  // A watched transform and the registered body on its object, if any, with the world scale
  // the colliders below were last looked at with.
  struct Watched {
    Transform* transform;
    Rigidbody* body;
    Vector3 scale;
  };
  std::vector<Watched> watched_;  // each transform knows its place here (watchSlot)
  std::vector<Transform*> changedTransforms_;
  bool nestedBodies_ = false;  // a body has been seen below another (or two on one object)
  // Interpolation: on or off, and the last step's moves ordered by transform.
  bool interpolate_ = true;
  std::vector<Move> moves_;
};

// Rigidbody and the colliders, with their fields, for scene files. Safe to call again.
void registerPhysicsTypes();

}  // namespace curbside
