// The Bullet objects behind a PhysicsWorld: broadphase groups, a dispatcher that keeps triggers
// out of the passes inside a step, and a world whose first pass of a step can reuse the last one.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace curbside {

class Collider;

namespace physics_detail {

// Broadphase groups; the masks below let only pairs that can matter reach the narrowphase.
constexpr int kDynamicSolid = 1 << 0;
constexpr int kKinematicSolid = 1 << 1;
constexpr int kStaticSolid = 1 << 2;
constexpr int kStaticTrigger = 1 << 3;
constexpr int kBodyTrigger = 1 << 4;
constexpr int kAllGroups = (1 << 5) - 1;

constexpr int maskFor(int group) {
  switch (group) {
    case kDynamicSolid:
      return kAllGroups;
    case kKinematicSolid:
      return kDynamicSolid | kStaticTrigger | kBodyTrigger;
    case kStaticSolid:
      return kDynamicSolid | kBodyTrigger;
    case kStaticTrigger:
      return kDynamicSolid | kKinematicSolid | kBodyTrigger;
    case kBodyTrigger:
      return kAllGroups;
    default:
      return 0;
  }
}

// Collision objects of one rigid body carry its serial in user index 2, so its own parts never
// pair with each other.
class FilteringDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool includeTriggers = true;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  SteppedWorld(FilteringDispatcher* dispatcher, btBroadphaseInterface* broadphase,
               btConstraintSolver* solver, btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration),
        dispatcher_(dispatcher) {}

  // Advances by `count` substeps of `substep` seconds; forces act through all of them.
  void advance(btScalar substep, int count) {
    // Half a substep more than needed, dropped again, so rounding never loses or adds one.
    m_localTime = 0;
    stepSimulation(substep * (count + 0.5f), count, substep);
  }
  // The next pass inside a step keeps the contacts of the last full pass; valid only while no
  // pose has changed since.
  void reuseLastPass() { reuseNext_ = true; }
  // Every pair at the current poses, triggers included; trigger contacts start from scratch so
  // that an overlap means the shapes overlap now.
  void fullPass();
  void performDiscreteCollisionDetection() override;

 private:
  FilteringDispatcher* dispatcher_;
  bool reuseNext_ = false;
};

struct BulletWorld {
  BulletWorld();
  ~BulletWorld();
  btDefaultCollisionConfiguration configuration;
  FilteringDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // The shape of a body without solid colliders: it moves but touches nothing.
  btEmptyShape emptyShape;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

// The collider a contact or ray hit on a collision object stands for: a compound's child by its
// index, otherwise the object's own.
Collider* colliderOf(const btCollisionObject* object, int childIndex);

}  // namespace physics_detail
}  // namespace curbside
