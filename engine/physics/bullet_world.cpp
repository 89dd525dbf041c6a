// The Bullet world as the engine steps it.
#include "engine/physics/bullet_world.h"

namespace curbside::physics_detail {

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  int bodyA = a->getUserIndex2(), bodyB = b->getUserIndex2();
  if (bodyA != 0 && bodyA == bodyB) return false;
  // Triggers are tested even when both sides sleep: a resting body is still inside.
  if (!a->hasContactResponse() || !b->hasContactResponse()) return includeTriggers;
  return btCollisionDispatcher::needsCollision(a, b);
}

void SteppedWorld::performDiscreteCollisionDetection() {
  if (reuseNext_) {
    reuseNext_ = false;
    return;
  }
  // Trigger pairs do not feed the solver; only the full pass after the step measures them.
  dispatcher_->includeTriggers = false;
  btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
  dispatcher_->includeTriggers = true;
}

void SteppedWorld::fullPass() {
  reuseNext_ = false;
  int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getNumContacts() > 0 &&
        (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()))
      m->clearManifold();
  }
  dispatcher_->includeTriggers = true;
  btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
}

BulletWorld::BulletWorld() {
  // Only moving objects need their bounds refreshed each pass; static ones are updated when moved.
  world.setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() = default;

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
