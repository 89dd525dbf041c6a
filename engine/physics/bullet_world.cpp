// The Bullet worlds as the engine steps them.
#include "engine/physics/bullet_world.h"

namespace curbside::physics_detail {

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  const int bodyA = a->getUserIndex2(), bodyB = b->getUserIndex2();
  if (bodyA != 0 && bodyA == bodyB) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

BulletWorld::BulletWorld() {
  // Only moving objects need their bounds refreshed each pass; static ones are updated when moved.
  world.setForceUpdateAllAabbs(false);
  triggers.setForceUpdateAllAabbs(false);
  // A moving body's bounds among the triggers reach ahead of it, so its leaf of the tree is
  // moved every few steps instead of every step. Looser bounds only mean more pairs for the
  // exact test, which finds the same overlaps.
  triggerBroadphase.setVelocityPrediction(1);
  triggerDispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                                &boxOverlap);
}

BulletWorld::~BulletWorld() = default;

void BulletWorld::triggerPass() {
  const int count = triggerDispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = triggerDispatcher.getManifoldByIndexInternal(i);
    // The pairs the pass tests again, and only those, start from nothing.
    if (m->getBody0()->isActive() || m->getBody1()->isActive()) m->clearManifold();
  }
  triggers.performDiscreteCollisionDetection();
  settle();
}

void BulletWorld::awakeForOnePass(btCollisionObject& object) {
  object.forceActivationState(ACTIVE_TAG);
  awakeOnce.push_back(&object);
}

void BulletWorld::forget(const btCollisionObject* object) {
  if (!awakeOnce.empty()) std::erase(awakeOnce, object);
}

void BulletWorld::settle() {
  for (btCollisionObject* object : awakeOnce) object->forceActivationState(ISLAND_SLEEPING);
  awakeOnce.clear();
}

Collider* colliderOf(const btCollisionObject* object, int childIndex) {
  const btCollisionShape* shape = object->getCollisionShape();
  if (shape && shape->isCompound() && childIndex >= 0) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < compound->getNumChildShapes())
      return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
  }
  return static_cast<Collider*>(object->getUserPointer());
}

}  // namespace curbside::physics_detail
