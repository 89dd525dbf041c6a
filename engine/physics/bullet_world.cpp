// The Bullet worlds as the engine steps them.
#include "engine/physics/bullet_world.h"

#include <algorithm>

namespace curbside::physics_detail {

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  const int bodyA = a->getUserIndex2(), bodyB = b->getUserIndex2();
  if (bodyA != 0 && bodyA == bodyB) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

namespace {

bool isBox(const btCollisionShape* shape) {
  return shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

}  // namespace

void TriggerWorld::place(btCollisionObject* object) {
  if (btBroadphaseProxy* handle = object->getBroadphaseHandle())
    static_cast<TriggerBroadphase*>(getBroadphase())->place(handle, *object);
}

BulletWorld::BulletWorld() {
  // Only moving objects need their bounds refreshed each pass; static ones are updated when moved.
  world.setForceUpdateAllAabbs(false);
  triggers.setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() = default;

void BulletWorld::triggerPass() {
  // The pairs the pass tests again, and only those, start from nothing.
  std::erase_if(overlaps, [](const TriggerOverlap& o) {
    return o.objectA->isActive() || o.objectB->isActive();
  });
  for (btCollisionObject* object : awakeOnce) {
    btBroadphaseProxy* handle = object->getBroadphaseHandle();
    if (!handle) continue;
    for (const btBroadphaseProxy* other : triggerBroadphase.near(handle)) {
      const auto* otherObject = static_cast<const btCollisionObject*>(other->m_clientObject);
      // Two awake objects find each other: the pair is tested from one side.
      if (other == handle || (otherObject->isActive() && otherObject < object)) continue;
      if (!(handle->m_collisionFilterGroup & other->m_collisionFilterMask) ||
          !(other->m_collisionFilterGroup & handle->m_collisionFilterMask))
        continue;
      if (!triggerDispatcher.needsCollision(object, otherObject)) continue;
      // The leaves are padded and reach ahead of moving bodies: a pair whose own bounds are
      // apart has nothing to test.
      if (!TestAabbAgainstAabb2(handle->m_aabbMin, handle->m_aabbMax, other->m_aabbMin,
                                other->m_aabbMax))
        continue;
      // In the order Bullet pairs them, which its algorithms see.
      if (handle->m_uniqueId < other->m_uniqueId)
        testPair(object, otherObject);
      else
        testPair(otherObject, object);
    }
  }
  sleep();
}

void BulletWorld::testPair(const btCollisionObject* a, const btCollisionObject* b) {
  testParts(a, a->getCollisionShape(), a->getWorldTransform(), -1, b, b->getCollisionShape(),
            b->getWorldTransform(), -1);
}

// A body's proxy is a compound of its solid colliders: each child near the other shape is tested
// on its own, with the checks Bullet's compound algorithm makes, so an overlap names the part.
void BulletWorld::testParts(const btCollisionObject* a, const btCollisionShape* shapeA,
                            const btTransform& poseA, int childA, const btCollisionObject* b,
                            const btCollisionShape* shapeB, const btTransform& poseB, int childB) {
  if (shapeB->isCompound() && !shapeA->isCompound()) {
    testParts(b, shapeB, poseB, childB, a, shapeA, poseA, childA);
    return;
  }
  if (shapeA->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shapeA);
    btVector3 otherLow, otherHigh;
    shapeB->getAabb(poseB, otherLow, otherHigh);
    btVector3 localLow, localHigh;
    shapeB->getAabb(poseA.inverse() * poseB, localLow, localHigh);
    const btDbvtVolume local = btDbvtVolume::FromMM(localLow, localHigh);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      const btCollisionShape* child = compound->getChildShape(i);
      const btTransform& childPose = compound->getChildTransform(i);
      btVector3 low, high;
      child->getAabb(childPose, low, high);
      if (!Intersect(btDbvtVolume::FromMM(low, high), local)) continue;
      const btTransform pose = poseA * childPose;
      child->getAabb(pose, low, high);
      if (!TestAabbAgainstAabb2(low, high, otherLow, otherHigh)) continue;
      testParts(a, child, pose, i, b, shapeB, poseB, childB);
    }
    return;
  }
  bool overlap = false;
  if (isBox(shapeA) && isBox(shapeB)) {
    // Two boxes only ask whether they overlap, which the separating axis test answers alone.
    btVector3 normal;
    btScalar depth = 0;
    overlap = boxesOverlap(
        poseA, static_cast<const btBoxShape*>(shapeA)->getHalfExtentsWithMargin(), poseB,
        static_cast<const btBoxShape*>(shapeB)->getHalfExtentsWithMargin(), normal, depth);
  } else {
    // Any other pair: Bullet's own test, where a point at or below zero distance means the shapes
    // overlap.
    const btCollisionObjectWrapper wrapA(nullptr, shapeA, a, poseA, -1, childA);
    const btCollisionObjectWrapper wrapB(nullptr, shapeB, b, poseB, -1, childB);
    btCollisionAlgorithm* algorithm =
        triggerDispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!algorithm) return;
    btManifoldResult result(&wrapA, &wrapB);
    algorithm->processCollision(&wrapA, &wrapB, triggers.getDispatchInfo(), &result);
    btManifoldArray manifolds;
    algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size() && !overlap; ++m) {
      for (int k = 0; k < manifolds[m]->getNumContacts() && !overlap; ++k)
        overlap = manifolds[m]->getContactPoint(k).getDistance() <= 0;
    }
    algorithm->~btCollisionAlgorithm();
    triggerDispatcher.freeCollisionAlgorithm(algorithm);
  }
  if (overlap) overlaps.push_back({a, b, childA, childB});
}

void BulletWorld::awakeForOnePass(btCollisionObject& object) {
  // Placed now, while the pose just set is at hand: nothing moves it again before the pass
  // without waking it again.
  triggers.place(&object);
  // Once in the list, however often it moves before the pass. Only the list's objects and new
  // ones are ever awake.
  if (object.getActivationState() == ISLAND_SLEEPING ||
      std::find(awakeOnce.begin(), awakeOnce.end(), &object) == awakeOnce.end())
    awakeOnce.push_back(&object);
  object.forceActivationState(ACTIVE_TAG);
}

void BulletWorld::forget(const btCollisionObject* object) {
  if (!awakeOnce.empty()) std::erase(awakeOnce, object);
  std::erase_if(overlaps, [&](const TriggerOverlap& o) {
    return o.objectA == object || o.objectB == object;
  });
}

void BulletWorld::settle() {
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
