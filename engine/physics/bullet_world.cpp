// The Bullet worlds as the engine steps them.
#include "engine/physics/bullet_world.h"

namespace curbside::physics_detail {

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  const int bodyA = a->getUserIndex2(), bodyB = b->getUserIndex2();
  if (bodyA != 0 && bodyA == bodyB) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

namespace {

// The tree's leaves are padded and reach ahead of moving bodies, and its pairs outlive their
// overlap for a few passes: a pair whose own bounds are apart has nothing to test, and its
// cleared contacts say so.
void nearTrigger(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                 const btDispatcherInfo& info) {
  const btBroadphaseProxy& a = *pair.m_pProxy0;
  const btBroadphaseProxy& b = *pair.m_pProxy1;
  if (!TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

void TriggerWorld::place(btCollisionObject* object) {
  btBroadphaseProxy* handle = object->getBroadphaseHandle();
  if (!handle) return;
  btVector3 low, high;
  object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
  // Bullet's own slack, so shapes that just touch still reach the exact test.
  const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold,
                        gContactBreakingThreshold);
  low -= slack;
  high += slack;
  getBroadphase()->setAabb(handle, low, high, getDispatcher());
  handle->m_aabbMin = low;
  handle->m_aabbMax = high;
}

BulletWorld::BulletWorld() {
  // Only moving objects need their bounds refreshed each pass; static ones are updated when moved.
  world.setForceUpdateAllAabbs(false);
  triggers.setForceUpdateAllAabbs(false);
  // A moving body's bounds among the triggers reach ahead of it, so its leaf of the tree is
  // moved every few steps instead of every step. Looser bounds only mean more pairs for the
  // exact test, which finds the same overlaps.
  triggerBroadphase.setVelocityPrediction(1);
  triggerDispatcher.setNearCallback(&nearTrigger);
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
  sleep();
}

void BulletWorld::awakeForOnePass(btCollisionObject& object) {
  object.forceActivationState(ACTIVE_TAG);
  awakeOnce.push_back(&object);
}

void BulletWorld::forget(const btCollisionObject* object) {
  if (!awakeOnce.empty()) std::erase(awakeOnce, object);
}

void BulletWorld::settle() {
  // No pass tests them now, but a later one reads their bounds.
  for (btCollisionObject* object : awakeOnce) triggers.place(object);
  sleep();
}

void BulletWorld::sleep() {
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
