// The Bullet objects behind a PhysicsWorld: a dynamics world holding only solid colliders, and a
// collision-only world holding triggers, where one pass after each step finds every overlap.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <vector>

#include "engine/physics/box_overlap.h"
#include "engine/physics/trigger_broadphase.h"

namespace curbside {

class Collider;

namespace physics_detail {

// Dynamics world groups: static and kinematic solids only ever meet dynamic bodies.
constexpr int kDynamicSolid = 1 << 0;
constexpr int kKinematicSolid = 1 << 1;
constexpr int kStaticSolid = 1 << 2;
// Trigger world groups. A body appears there as a proxy sharing its shape, a static solid as a
// twin; only pairs with a trigger and a body on at least one side can form.
constexpr int kStaticTrigger = 1 << 3;
constexpr int kBodyTrigger = 1 << 4;
constexpr int kBodyProxy = 1 << 5;
constexpr int kStaticTwin = 1 << 6;
// A dynamic body long asleep, set aside as a static object (PhysicsWorld::rest): only moving
// bodies can pair with it, and only dynamic ones do, which wake it before they get there.
constexpr int kRestingSolid = 1 << 7;
constexpr int kAllGroups = (1 << 8) - 1;

constexpr int maskFor(int group) {
  switch (group) {
    case kDynamicSolid:
      return kDynamicSolid | kKinematicSolid | kStaticSolid | kRestingSolid;
    case kRestingSolid:
      return kDynamicSolid;
    case kKinematicSolid:
    case kStaticSolid:
      return kDynamicSolid;
    case kStaticTrigger:
      return kBodyTrigger | kBodyProxy;
    case kBodyProxy:
      return kBodyTrigger | kStaticTrigger;
    case kBodyTrigger:
      return kStaticTrigger | kBodyTrigger | kBodyProxy | kStaticTwin;
    case kStaticTwin:
      return kBodyTrigger;
    default:
      return 0;
  }
}

// Collision objects of one rigid body carry its serial in user index 2, so its own parts never
// pair with each other. A pair with both sides asleep is not tested again; among the triggers it
// keeps the overlap of its last test, as a body at rest is still inside.
class FilteringDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Bullet predicts every body's next pose, asleep or not; a sleeping body stands still and its
  // prediction is read only once it is awake again, when it is made afresh.
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING)
        continue;
      body->applyDamping(timeStep);
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
  }
  // Advances by `count` substeps of `substep` seconds; forces act through all of them.
  void advance(btScalar substep, int count) {
    // Half a substep more than needed, dropped again, so rounding never loses or adds one.
    m_localTime = 0;
    stepSimulation(substep * (count + 0.5f), count, substep);
  }
};

// The triggers' world, where objects sleep until placed. Only its tree is used: the trigger pass
// finds and tests its own pairs, and ray casts read the tree.
class TriggerWorld : public btCollisionWorld {
 public:
  using btCollisionWorld::btCollisionWorld;
  // Bounds as updateSingleAabb gives them, kept on the object's handle, where the pass reads
  // them, asleep or awake.
  void place(btCollisionObject* object);
};

// Two objects of the trigger world that overlap, each with the part of it that does: a compound's
// child index, or -1 for the object's own shape.
struct TriggerOverlap {
  const btCollisionObject* objectA;
  const btCollisionObject* objectB;
  int childA, childB;
};

struct BulletWorld {
  BulletWorld();
  ~BulletWorld();
  // Every trigger pair with an object awake for this pass, tested at the current poses, so an
  // overlap means the shapes overlap now; pairs of objects that are all asleep keep what they
  // found when last tested. Then the objects awake for one pass only go to sleep.
  void triggerPass();
  // In the trigger world objects sleep, so the pass skips them, while nothing moves them: static
  // ones always, a body's proxy and triggers while the body rests. One that is new or has just
  // moved is placed in the tree at its pose now and tested in the next pass, then sleeps again.
  void awakeForOnePass(btCollisionObject& object);
  // An object leaving the trigger world takes its overlaps along.
  void forget(const btCollisionObject* object);
  // Puts the objects awake for one pass to sleep without a pass, as where there are no triggers.
  void settle();
  void sleep();

  btDefaultCollisionConfiguration configuration;
  FilteringDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // The shape of a body without solid colliders: it moves but touches nothing.
  btEmptyShape emptyShape;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &configuration};
  FilteringDispatcher triggerDispatcher{&configuration};
  TriggerBroadphase triggerBroadphase;
  std::vector<btCollisionObject*> awakeOnce;
  TriggerWorld triggers{&triggerDispatcher, &triggerBroadphase, &configuration};
  // What the trigger passes found, kept for pairs whose objects sleep.
  std::vector<TriggerOverlap> overlaps;
  // The bodies set aside at rest (PhysicsWorld::rest), each leaf's data its Rigidbody.
  btDbvt resting;

 private:
  void testPair(const btCollisionObject* a, const btCollisionObject* b);
  void testParts(const btCollisionObject* a, const btCollisionShape* shapeA,
                 const btTransform& poseA, int childA, const btCollisionObject* b,
                 const btCollisionShape* shapeB, const btTransform& poseB, int childB);
};

// Every collision object's user pointer is the Collider it stands for (a rigid body's and its
// proxy's: the body's first solid collider, or null), and so is every shape's, compound children
// included. This reads the collider a contact or ray hit names: a compound's child by its index,
// otherwise the object's own.
Collider* colliderOf(const btCollisionObject* object, int childIndex);

}  // namespace physics_detail
}  // namespace curbside
