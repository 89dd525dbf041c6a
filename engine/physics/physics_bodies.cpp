// Carrying rigid bodies into Bullet before a step (build, fields, moves) and their poses back
// to the transforms after it.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sync_helpers.h"

namespace curbside {

using namespace physics_detail;

namespace {

float dampingOf(float drag) {
  return std::isfinite(drag) && drag > 0 ? 1.0f - std::exp(-drag) : 0.0f;
}

}  // namespace

void PhysicsWorld::syncBody(Rigidbody& b) {
  if (!same(b.mass, b.builtMass_) || b.isKinematic != b.builtKinematic_ ||
      !same(b.centerOfMass, b.builtCenterOfMass_))
    b.needsBuild_ = true;
  if (b.needsBuild_) {
    buildBody(b);
    if (b.needsBuild_) return;
  } else if (!b.resting_) {
    // Set aside, nothing reads them: they are applied when it wakes.
    applyBodyFields(b);
  }
  Transform& t = b.transform();
  if (!seenChainKept(b)) {
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    // Game code moved the object: the body jumps there, keeping its velocity.
    if (position != b.seenPosition_ || rotation != b.seenRotation_)
      placeBody(b, position, rotation, true);
    if (position == b.seenPosition_ && rotation == b.seenRotation_) {
      keepSeenChain(b);
    } else {
      b.seenChainLength_ = 0;  // not placed (a pose that is not finite): looked at again
      b.chainWatched_ = false;
    }
  }
  // A sync between steps (for ray casts) must not lose the pose the last step started from.
  if (stepping_) {
    b.previousPosition_ = b.seenPosition_;
    b.previousRotation_ = b.seenRotation_;
  }
  if (!b.targetPosition_ && !b.targetRotation_) return;
  Vector3 targetPosition = b.targetPosition_.value_or(b.seenPosition_);
  Quaternion targetRotation = b.targetRotation_.value_or(b.seenRotation_);
  if (b.builtKinematic_) {
    // Moved through the step, so what it meets is pushed; written back after it.
    placeBody(b, targetPosition, targetRotation, false);
    return;
  }
  b.targetPosition_.reset();
  b.targetRotation_.reset();
  t.setPositionAndRotation(targetPosition, targetRotation);
  placeBody(b, t.position(), t.rotation(), true);
  b.seenChainLength_ = 0;
  b.chainWatched_ = false;
  b.previousPosition_ = b.seenPosition_;
  b.previousRotation_ = b.seenRotation_;
}

void PhysicsWorld::keepSeenChain(Rigidbody& b) {
  b.chainWatched_ = watchChain(b.transform());
  // A body below another sees the other's write-backs as moves of its own chain.
  if (b.chainWatched_) {
    for (const Transform* t = b.transform().parent(); t; t = t->parent())
      if (watched_[t->watchSlot].body) nestedBodies_ = true;
  }
  b.seenChainLength_ = 0;
  std::uint8_t length = 0;
  for (const Transform* t = &b.transform(); t; t = t->parent()) {
    if (length == b.seenChain_.size()) return;  // too deep: worked out at every step
    b.seenChain_[length++] = {t, t->localPosition(), t->localRotation(), t->localScale()};
  }
  b.seenChainLength_ = length;
}

bool PhysicsWorld::seenChainKept(const Rigidbody& b) {
  if (b.chainWatched_) return true;
  if (b.seenChainLength_ == 0) return false;
  const Transform* t = b.seenChain_[0].transform;
  for (int i = 0; i < b.seenChainLength_; ++i, t = t->parent()) {
    const Rigidbody::ChainLink& link = b.seenChain_[i];
    if (t != link.transform || !sameBits(t->localPosition(), link.position) ||
        !sameBits(t->localRotation(), link.rotation) || !sameBits(t->localScale(), link.scale))
      return false;
  }
  return t == nullptr;
}

void PhysicsWorld::buildBody(Rigidbody& b) {
  takeOutOfWorld(b);
  btRigidBody& rb = *b.body_;
  Transform& t = b.transform();
  const Vector3 position = t.position();
  const Quaternion rotation = t.rotation();
  if (!finite(position) || !finite(rotation)) {
    if (!b.poseFailed_)
      Log::error(where(b) + ": the object's pose is not finite; the body waits until it is");
    b.poseFailed_ = true;
    return;
  }
  b.poseFailed_ = false;
  const bool kinematic = b.isKinematic;
  float mass = b.mass;
  Vector3 com = b.centerOfMass;
  if (!kinematic && !(std::isfinite(mass) && mass > 0)) {
    if (!b.massFailed_) Log::error(where(b) + ": mass must be positive and finite; 1 is used");
    b.massFailed_ = true;
    mass = 1;
  } else {
    b.massFailed_ = false;
  }
  if (!finite(com)) {
    Log::error(where(b) + ": centerOfMass is not finite; the object's origin is used");
    com = Vector3::zero();
  }
  b.builtMass_ = b.mass;
  b.builtKinematic_ = kinematic;
  b.builtCenterOfMass_ = b.centerOfMass;
  b.comOffset_ = com;

  // One solid collider right at the centre of mass needs no compound around it.
  std::vector<Collider*> solid;
  for (Collider* part : b.parts_)
    if (part->shape_) solid.push_back(part);
  rb.setCollisionShape(&bullet_->emptyShape);
  b.compound_.reset();
  btCollisionShape* shape = &bullet_->emptyShape;
  if (solid.size() == 1 && solid[0]->partPosition_ == com &&
      solid[0]->partRotation_ == Quaternion::identity()) {
    shape = solid[0]->shape_.get();
  } else if (!solid.empty()) {
    b.compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(solid.size()));
    for (Collider* part : solid) {
      b.compound_->addChildShape(toBullet(part->partPosition_ - com, part->partRotation_),
                                 part->shape_.get());
    }
    shape = b.compound_.get();
  }
  rb.setCollisionShape(shape);
  rb.setUserPointer(solid.empty() ? nullptr : solid.front());
  rb.setUserIndex2(b.serial_);

  const btVector3 zero(0, 0, 0);
  if (kinematic) {
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, zero);
    rb.setLinearVelocity(zero);
    rb.setAngularVelocity(zero);
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    btVector3 inertia = zero;
    if (!solid.empty()) shape->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  }
  rb.updateInertiaTensor();
  const btTransform pose = comPose(position, rotation, com);
  rb.setWorldTransform(pose);
  rb.setInterpolationWorldTransform(pose);
  b.placed_ = true;
  b.seenPosition_ = position;
  b.seenRotation_ = rotation;
  keepSeenChain(b);

  const int group = solid.empty() ? 0 : kinematic ? kKinematicSolid : kDynamicSolid;
  bullet_->world.addRigidBody(&rb, group, maskFor(group));
  if (!solid.empty()) {
    // The body among the triggers: its own shape, placed after every step.
    if (!b.proxy_) b.proxy_ = std::make_unique<btCollisionObject>();
    b.proxy_->setCollisionShape(shape);
    b.proxy_->setUserPointer(solid.front());
    b.proxy_->setUserIndex2(b.serial_);
    b.proxy_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Awake while the body moves; it sleeps when the body comes to rest (placeTriggerWorld).
    b.proxy_->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.proxy_->setWorldTransform(pose);
    bullet_->triggers.addCollisionObject(b.proxy_.get(), kBodyProxy, maskFor(kBodyProxy));
  }
  b.inWorld_ = true;
  b.triggersAsleep_ = false;
  b.needsBuild_ = false;
  b.fieldsApplied_ = false;
  applyBodyFields(b);
}

void PhysicsWorld::applyBodyFields(Rigidbody& b) {
  btRigidBody& rb = *b.body_;
  const bool all = !b.fieldsApplied_;
  b.fieldsApplied_ = true;
  if (all || !same(b.drag, b.appliedDrag_) || !same(b.angularDrag, b.appliedAngularDrag_)) {
    rb.setDamping(dampingOf(b.drag), dampingOf(b.angularDrag));
    b.appliedDrag_ = b.drag;
    b.appliedAngularDrag_ = b.angularDrag;
  }
  float friction = b.parts_.empty() ? 0.5f : surfaceFriction(b.parts_.front()->friction);
  float bounciness = 0;
  for (const Collider* part : b.parts_) {
    friction = std::min(friction, surfaceFriction(part->friction));
    bounciness = std::max(bounciness, surfaceBounciness(part->bounciness));
  }
  if (all || !same(friction, static_cast<float>(rb.getFriction()))) rb.setFriction(friction);
  if (all || !same(bounciness, static_cast<float>(rb.getRestitution())))
    rb.setRestitution(bounciness);
  const bool gravity = b.useGravity && !b.builtKinematic_;
  if (all || gravity != b.appliedGravity_) {
    if (gravity) {
      rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(bullet_->world.getGravity());
    } else {
      rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(btVector3(0, 0, 0));
    }
    b.appliedGravity_ = gravity;
  }
  const std::uint8_t freeze =
      (b.freezeRotationX ? 1 : 0) | (b.freezeRotationY ? 2 : 0) | (b.freezeRotationZ ? 4 : 0);
  if (all || freeze != b.appliedFreeze_) {
    rb.setAngularFactor(
        btVector3(b.freezeRotationX ? 0 : 1, b.freezeRotationY ? 0 : 1, b.freezeRotationZ ? 0 : 1));
    btVector3 spin = rb.getAngularVelocity() * rb.getAngularFactor();
    rb.setAngularVelocity(spin);
    b.appliedFreeze_ = freeze;
  }
}

void PhysicsWorld::placeBody(Rigidbody& b, Vector3 position, Quaternion rotation, bool teleport) {
  if (!finite(position) || !finite(rotation)) {
    if (!b.poseFailed_)
      Log::error(where(b) + ": the object's pose is not finite; the body stays where it was");
    b.poseFailed_ = true;
    return;
  }
  btRigidBody& rb = *b.body_;
  const btTransform pose = comPose(position, rotation, b.comOffset_);
  rb.setWorldTransform(pose);
  b.placed_ = true;
  if (teleport) {
    rb.setInterpolationWorldTransform(pose);
    b.seenPosition_ = position;
    b.seenRotation_ = rotation;
  }
  rb.activate(true);
  // Before a step Bullet brings every active body's bounds up to date itself; only a sync
  // between steps, for the queries that follow, needs them now.
  if (b.inWorld_ && !stepping_) bullet_->world.updateSingleAabb(&rb);
}

void PhysicsWorld::takeOutOfWorld(Rigidbody& b) {
  if (!b.inWorld_) return;
  bullet_->world.removeRigidBody(b.body_.get());
  if (b.resting_) {
    leaveRest(b);
    toAwake(b);
    contacts_->bodyWoke();
  }
  removeFrom(bullet_->triggers, b.proxy_.get());
  b.inWorld_ = false;
}

// ---- bodies at rest, set aside ----

void PhysicsWorld::rest(Rigidbody& b) {
  btRigidBody& rb = *b.body_;
  bullet_->world.removeRigidBody(&rb);
  rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
  bullet_->world.addCollisionObject(&rb, kRestingSolid, maskFor(kRestingSolid));
  rb.forceActivationState(ISLAND_SLEEPING);
  b.resting_ = true;
  b.poked_ = false;
  b.placed_ = false;
  ++restingCount_;
  toResting(b);
  // Where it stopped, among the triggers too: the pass after a step no longer looks at it.
  placeTriggers(b);
  // Also in a tree of their own, so moving bodies far from all of them look them up for nothing.
  btVector3 low, high;
  rb.getCollisionShape()->getAabb(rb.getWorldTransform(), low, high);
  b.restingLeaf_ = bullet_->resting.insert(btDbvtVolume::FromMM(low, high), &b);
  ++restedCount_;
}

// A set-aside body is a moving one again, out of the resting tree; the caller puts it back.
void PhysicsWorld::leaveRest(Rigidbody& b) {
  btRigidBody& rb = *b.body_;
  rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
  b.resting_ = false;
  b.poked_ = false;
  --restingCount_;
  bullet_->resting.remove(b.restingLeaf_);
  b.restingLeaf_ = nullptr;
}

void PhysicsWorld::wake(Rigidbody& b) {
  if (!b.resting_) return;
  btRigidBody& rb = *b.body_;
  bullet_->world.removeCollisionObject(&rb);
  leaveRest(b);
  bullet_->world.addRigidBody(&rb, kDynamicSolid, maskFor(kDynamicSolid));
  rb.activate(true);
  toAwake(b);
  applyBodyFields(b);  // changed while it rested, perhaps
  contacts_->bodyWoke();
}

void PhysicsWorld::swapSlots(std::size_t a, std::size_t b) {
  if (a == b) return;
  std::swap(bodies_[a], bodies_[b]);
  bodies_[a]->slot_ = a;
  bodies_[b]->slot_ = b;
}

void PhysicsWorld::toAwake(Rigidbody& b) {
  if (b.slot_ < awakeCount_) return;
  swapSlots(b.slot_, awakeCount_++);
}

void PhysicsWorld::toResting(Rigidbody& b) {
  if (b.slot_ >= awakeCount_) return;
  swapSlots(b.slot_, --awakeCount_);
}

void PhysicsWorld::dropBody(Rigidbody& b) {
  toResting(b);  // to the boundary, then the end
  swapSlots(b.slot_, bodies_.size() - 1);
  bodies_.pop_back();
}

void PhysicsWorld::restSleepers() {
  // Backwards: a body set aside swaps with the last awake one, already looked at.
  for (std::size_t i = awakeCount_; i-- > 0;) {
    Rigidbody* b = bodies_[i];
    if (b->resting_ || !b->inWorld_ || !b->mayRest_ || b->builtKinematic_) continue;
    const btRigidBody& rb = *b->body_;
    if (rb.getActivationState() == ISLAND_SLEEPING &&
        rb.getCollisionShape() != &bullet_->emptyShape)
      rest(*b);
  }
}

void PhysicsWorld::wakeNearMovers(double seconds) {
  if (restingCount_ == 0) return;
  // Within this of a moving body's bounds, swept over the step, a body set aside wakes: more than
  // Bullet's own reach for pairs, so it is back before anything could touch it.
  constexpr btScalar kReach = 0.15f;
  // Looked for with this much room to spare, so a body moving on finds the room clear for a while.
  constexpr btScalar kRoom = 1.0f;
  struct Near : btDbvt::ICollide {
    std::vector<const btDbvtNode*> found;
    void Process(const btDbvtNode* leaf) override { found.push_back(leaf); }
  };
  std::vector<Rigidbody*>& movers = movers_;
  movers.clear();
  for (std::size_t i = 0; i < awakeCount_; ++i) {
    Rigidbody* b = bodies_[i];
    // A kinematic body only moves when placed; standing still it reaches nothing new.
    const bool moving = b->builtKinematic_ ? b->placed_ : b->body_->isActive();
    b->placed_ = false;
    if (b->inWorld_ && moving) movers.push_back(b);
  }
  const btScalar dt = static_cast<btScalar>(seconds);
  // Woken bodies look around in turn, so a pile wakes together as one of Bullet's islands would.
  for (std::size_t i = 0; i < movers.size() && restingCount_ > 0; ++i) {
    const btRigidBody& rb = *movers[i]->body_;
    btVector3 low, high;
    rb.getCollisionShape()->getAabb(rb.getWorldTransform(), low, high);
    if (const btBroadphaseProxy* proxy = rb.getBroadphaseHandle()) {
      // Where it was at the last step too: kinematic bodies are already at their targets.
      low.setMin(proxy->m_aabbMin);
      high.setMax(proxy->m_aabbMax);
    }
    const btVector3 sweep = rb.getLinearVelocity() * dt;
    btVector3 back = sweep, ahead = sweep;
    back.setMin(btVector3(0, 0, 0));
    ahead.setMax(btVector3(0, 0, 0));
    low += back;
    high += ahead;
    const btScalar turn = rb.getAngularVelocity().length() * dt * (high - low).length() * 0.5f;
    const btVector3 reach(kReach + turn, kReach + turn, kReach + turn);
    const btDbvtVolume wanted = btDbvtVolume::FromMM(low - reach, high + reach);
    Rigidbody& mover = *movers[i];
    std::array<float, 6>& clear = mover.clearBounds_;
    if (mover.clearCount_ == restedCount_ &&
        btDbvtVolume::FromMM(btVector3(clear[0], clear[1], clear[2]),
                             btVector3(clear[3], clear[4], clear[5]))
            .Contain(wanted))
      continue;
    const btVector3 room(kRoom, kRoom, kRoom);
    const btVector3 roomLow = wanted.Mins() - room, roomHigh = wanted.Maxs() + room;
    Near near;
    bullet_->resting.collideTV(bullet_->resting.m_root, btDbvtVolume::FromMM(roomLow, roomHigh),
                               near);
    if (near.found.empty()) {
      clear = {roomLow.x(), roomLow.y(), roomLow.z(), roomHigh.x(), roomHigh.y(), roomHigh.z()};
      mover.clearCount_ = restedCount_;
      continue;
    }
    mover.clearCount_ = 0;
    // Those the wanted bounds meet, in the order a look with those alone would find them.
    std::vector<Rigidbody*> found;
    for (const btDbvtNode* leaf : near.found)
      if (Intersect(leaf->volume, wanted)) found.push_back(static_cast<Rigidbody*>(leaf->data));
    for (Rigidbody* b : found) {
      if (!b->resting_) continue;
      wake(*b);
      movers.push_back(b);
    }
  }
}

// ---- after the step ----

void PhysicsWorld::writeBack() {
  // Bodies set aside are asleep: nothing to write.
  for (std::size_t i = 0; i < awakeCount_; ++i) {
    Rigidbody* b = bodies_[i];
    if (!b->inWorld_) continue;
    btRigidBody& rb = *b->body_;
    Transform& t = b->transform();
    // Our own write moves no collider on the body, nor any static one (none hangs below a
    // body), nor, unless one hangs below another, any other body.
    const bool changedBefore = t.changeMarked();
    if (b->builtKinematic_) {
      if (!b->targetPosition_ && !b->targetRotation_) continue;
      t.setPositionAndRotation(b->targetPosition_.value_or(b->seenPosition_),
                               b->targetRotation_.value_or(b->seenRotation_));
      b->targetPosition_.reset();
      b->targetRotation_.reset();
    } else {
      if (!rb.isActive()) continue;
      const btTransform& pose = rb.getWorldTransform();
      const Quaternion rotation = fromBullet(pose.getRotation());
      t.setPositionAndRotation(fromBullet(pose.getOrigin()) - rotation * b->comOffset_, rotation);
    }
    if (!changedBefore && !nestedBodies_) forgetChange(t);
    // What the transform reads back, so the next step can tell game code's moves from ours.
    b->seenPosition_ = t.position();
    b->seenRotation_ = t.rotation();
    if (!b->chainWatched_) keepSeenChain(*b);
  }
}

// A body that has not moved since the last pass costs the trigger pass nothing: its proxy and
// triggers are placed once where it stopped, tested in that pass, and then sleep, keeping the
// pairs they found, until the body moves again. Kinematic bodies standing still sleep likewise.
void PhysicsWorld::placeTriggerWorld() {
  // Bodies set aside were placed as they went (rest), and have not moved since.
  for (std::size_t i = 0; i < awakeCount_; ++i) placeTriggers(*bodies_[i]);
}

void PhysicsWorld::triggersMoved(Rigidbody& b) {
  b.triggersAsleep_ = false;
  if (b.resting_) placeTriggers(b);  // the pass after a step does not look at it
}

void PhysicsWorld::placeTriggers(Rigidbody& b) {
  static_assert(sizeof(btTransform) == sizeof(Rigidbody::placedPose_));
  if (!b.inWorld_) return;
  const btTransform& pose = b.body_->getWorldTransform();
  if (b.triggersAsleep_ && std::memcmp(&pose, b.placedPose_.data(), sizeof pose) == 0) return;
  auto place = [&](btCollisionObject& object, const btTransform& at) {
    object.setWorldTransform(at);
    bullet_->awakeForOnePass(object);
  };
  // A body left without solid colliders keeps its proxy out of the world.
  if (b.proxy_ && b.proxy_->getBroadphaseHandle()) place(*b.proxy_, pose);
  for (Collider* c : b.triggers_) {
    if (c->object_)
      place(*c->object_, partPose(pose, b.comOffset_, c->partPosition_, c->partRotation_));
  }
  std::memcpy(b.placedPose_.data(), &pose, sizeof pose);
  b.triggersAsleep_ = true;
}

}  // namespace curbside
