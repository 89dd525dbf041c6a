// Applying the game's changes to Bullet before a step, and Bullet's results to the game after.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/physics_world.h"

namespace curbside {

using namespace physics_detail;

namespace {

// A point given in a transform's local axes, carried up its parents to `stop` (excluded; null
// for the world), with the rotation and scale on the way and a key naming the chain.
struct ChainPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::one();
  // Key made from the addresses of the transforms walked. resyncCollider() compares it with
  // builtChain_ to see whether the collider still hangs from the same parents.
  std::uintptr_t chain = 0;
  // False when the parents ran out before `stop` was met, so the collider no longer sits below
  // that body. With a null `stop` the walk ends on null and this is true.
  bool reached = false;
};

// Applies each level's scale, then rotation, then position, from the child upwards. Point (1,0,0)
// under scale 2 and local position (5,0,0) becomes (7,0,0); an unscaled, unrotated parent at
// (10,0,0) makes it (17,0,0). The transform `stop` adds nothing, so callers passing a body
// multiply in its scale themselves.
ChainPose chainPose(const Transform& from, const Transform* stop, Vector3 point) {
  ChainPose out;
  out.position = point;
  const Transform* t = &from;
  for (; t && t != stop; t = t->parent()) {
    out.position =
        t->localRotation * Vector3::scale(t->localScale, out.position) + t->localPosition;
    out.rotation = t->localRotation * out.rotation;
    out.scale = Vector3::scale(t->localScale, out.scale);
    // Multiplying before adding makes the order count: A below B gives A*31+B, B below A gives
    // B*31+A.
    out.chain = out.chain * 31 + reinterpret_cast<std::uintptr_t>(t);
  }
  out.reached = t == stop;
  return out;
}

bool finite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Equal, counting two NaNs as equal, so a bad field is reported once and not rebuilt each step.
bool same(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}
bool same(Vector3 a, Vector3 b) {
  return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

}  // namespace

// Compares the collider with the snapshot watch() took. True lets syncTransforms() skip it; a
// false costs no more than a trip through syncCollider().
bool PhysicsWorld::unmoved(const ColliderEntry& entry) {
  // Bit for bit: cheaper than float compares, and a change of sign of zero only costs a re-read.
  const Collider& c = *entry.collider;
  // A collider being destroyed has to fail here, or syncCollider() would not get to queue it for
  // removal.
  if (c.isDestroying() || c.isTrigger != entry.trigger || !sameBits(c.center, entry.center))
    return false;
  const Transform* t = entry.links[0].transform;
  for (int i = 0; i < entry.chainLength; ++i, t = t->parent()) {
    const ChainLink& link = entry.links[i];
    // The pointer is compared first: if the chain has become shorter, t is null here and must not
    // be read.
    if (t != link.transform || !sameBits(t->localPosition, link.position) ||
        !sameBits(t->localRotation, link.rotation) || !sameBits(t->localScale, link.scale))
      return false;
  }
  // A transform left over after the recorded links means the old root has been given a parent,
  // which the links alone would not show.
  return t == nullptr && !c.shapeFieldsChanged();
}

// Takes the snapshot that unmoved() checks. Only an attached collider without a body gets one; a
// collider on a body goes through resyncCollider() each pass.
void PhysicsWorld::watch(Collider& c) {
  ColliderEntry& entry = colliders_[c.slot_];
  // Cleared before the early returns, so each of them leaves the collider on the full path.
  entry.watched = false;
  if (c.world_ != this || !c.attached_ || c.needsAttach_ || c.body_) return;
  entry.trigger = c.isTrigger;
  entry.center = c.center;
  entry.chainLength = 0;
  for (const Transform* t = &c.gameObject().transform(); t; t = t->parent()) {
    if (entry.chainLength == entry.links.size()) return;  // too deep: checked the long way
    entry.links[entry.chainLength++] = {t, t->localPosition, t->localRotation, t->localScale};
  }
  entry.watched = true;
}

// Makes the next pass look up the owner again. The watch has to go too, or syncTransforms() could
// skip the collider before needsAttach_ is read.
void PhysicsWorld::requestAttach(Collider& c) {
  c.needsAttach_ = true;
  if (c.world_ == this) colliders_[c.slot_].watched = false;
}

namespace {

std::string where(const Component& c) {
  return c.gameObject().path() + " (" + c.typeName() + ")";
}

// Bullet keeps a body's pose at its centre of mass, the game at the object's origin. Origin
// (10,0,0) turned 90 degrees about z with centre (0,1,0) gives (9,0,0). writeBack() does the
// reverse.
btTransform comPose(Vector3 position, Quaternion rotation, Vector3 centerOfMass) {
  return toBullet(position + rotation * centerOfMass, rotation);
}

// Where a body's trigger is, from the body's pose (at its centre of mass).
btTransform partPose(const btTransform& body, Vector3 comOffset, Vector3 partPosition,
                     Quaternion partRotation) {
  // The part's place is measured from the object's origin and the body's pose from the centre of
  // mass, so the offset comes off first: a part at height 2 with the centre at 0.5 sits 1.5 above
  // it.
  return body * toBullet(partPosition - comOffset, partRotation);
}

// Bullet's damping is the share of velocity lost in one second, so this form makes speed fall as
// exp(-drag * time). Drag 1 gives about 0.63, drag 3 about 0.95; zero, negative and non-finite
// drag give none.
float dampingOf(float drag) {
  return std::isfinite(drag) && drag > 0 ? 1.0f - std::exp(-drag) : 0.0f;
}

}  // namespace

void PhysicsWorld::syncTransforms() {
  // Removals below can run game hooks, and a hook that asks for a sync must not start a second
  // pass over the same lists.
  if (syncing_) return;
  syncing_ = true;
  // Bodies being destroyed go first, so their colliders find their new owner in this pass.
  for (std::size_t i = 0; i < bodies_.size();) {
    Rigidbody& b = *bodies_[i];
    if (b.isDestroying()) {
      remove(b, true);
      i = 0;  // exits may have run hooks that changed the list
      continue;
    }
    ++i;
  }
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    // Most colliders are static zones nothing has touched: a few compares each.
    if (colliders_[i].watched && unmoved(colliders_[i])) continue;
    syncCollider(*colliders_[i].collider);
  }
  std::vector<Collider*> leaving;
  // The swap leaves leaving_ empty for the next pass while this one works through its own copy.
  leaving.swap(leaving_);
  for (Collider* c : leaving) {
    // An exit hook from an earlier removal in this loop may already have taken this collider out.
    if (c->world_ == this) remove(*c, true);
  }
  // Bodies follow the colliders because attaching, detaching or moving a solid part sets
  // needsBuild_, which syncBody() acts on in the same pass.
  for (std::size_t i = 0; i < bodies_.size(); ++i) syncBody(*bodies_[i]);
  syncing_ = false;
  // Sent once syncing_ is clear, so a hook that calls syncTransforms() gets a real pass.
  contacts_->sendExits();
}

// ---- colliders ----

Rigidbody* PhysicsWorld::findBody(const Collider& c) const {
  // The search starts at the collider's own object, so the nearest body wins. One being destroyed
  // is passed over in favour of a body further up, or of none, which makes the collider static.
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (auto& component : t->gameObject().components()) {
      auto* body = dynamic_cast<Rigidbody*>(component.get());
      if (body && body->world_ == this && !body->isDestroying()) return body;
    }
  }
  return nullptr;
}

void PhysicsWorld::syncCollider(Collider& c) {
  if (c.isDestroying()) {
    colliders_[c.slot_].watched = false;
    // Removing it now would move the last entry into its slot, and the loop in syncTransforms()
    // would then step over that entry.
    leaving_.push_back(&c);
    return;
  }
  resyncCollider(c);
  watch(c);
}

// Tries the cheap outcomes first: nothing changed, a new place, a new shape in the same place.
// Only a changed chain or role, or a pending attach request, leads to the search for an owner.
void PhysicsWorld::resyncCollider(Collider& c) {
  Rigidbody* body = c.body_;
  if (c.attached_ && !c.needsAttach_) {
    // The pose is relative to the body when there is one, so a body's own movement does not count
    // as a change of its parts.
    ChainPose pose = chainPose(c.transform(), body ? &body->transform() : nullptr, c.center);
    if (pose.reached && pose.chain == c.builtChain_ && c.isTrigger == c.builtTrigger_) {
      Vector3 scale =
          body ? Vector3::scale(body->transform().lossyScale(), pose.scale) : pose.scale;
      if (scale != c.builtScale_ || c.shapeFieldsChanged()) {
        // A new shape in the same place: rebuilt, its pairs kept.
        detach(c);
        // attach() clears the needsAttach_ that detach() has just set, so the next pass can take
        // the short path again.
        attach(c, body);
        return;
      }
      if (pose.position == c.builtPosition_ && pose.rotation == c.builtRotation_) return;
      c.builtPosition_ = pose.position;
      c.builtRotation_ = pose.rotation;
      if (!body) {
        placeStatic(c);
      } else {
        // The pose is in the body's unscaled local axes, and a Bullet transform carries no scale,
        // so the body's scale is put into the position here.
        c.partPosition_ = Vector3::scale(body->transform().lossyScale(), pose.position);
        c.partRotation_ = pose.rotation;
        // A solid part is built into the body's shape and inertia, so moving it means a rebuild. A
        // trigger is its own object, and placeTriggerWorld() picks up the new place after the
        // step.
        if (!c.isTrigger && c.shape_) {
          takeOutOfWorld(*body);
          body->needsBuild_ = true;
        }
      }
      return;
    }
  }
  // New, moved in the hierarchy, or switched between trigger and solid: with another owner or
  // role its pairs start again.
  Rigidbody* next = findBody(c);
  if (c.attached_) {
    // A collider given another parent below the same body, in the same role, keeps its pairs and
    // is merely attached afresh.
    if (next != body || c.isTrigger != c.builtTrigger_) contacts_->endPairsOf(c, true);
    // Must come before attach(), which overwrites the body_ and builtTrigger_ that say where the
    // old objects are.
    detach(c);
  }
  attach(c, next);
}

// Expects a detached collider. The built values stored here are what later passes compare against
// to find changes.
void PhysicsWorld::attach(Collider& c, Rigidbody* body) {
  c.needsAttach_ = false;
  c.attached_ = true;
  c.body_ = body;
  c.builtTrigger_ = c.isTrigger;
  ChainPose pose = chainPose(c.transform(), body ? &body->transform() : nullptr, c.center);
  c.builtChain_ = pose.chain;
  c.builtPosition_ = pose.position;
  c.builtRotation_ = pose.rotation;
  const Vector3 bodyScale = body ? body->transform().lossyScale() : Vector3::one();
  // A collider whose shape failed stays marked as attached, with no object and in no body's list,
  // so it is not tried again until something about it changes.
  if (!buildShape(c, Vector3::scale(bodyScale, pose.scale))) return;

  if (body) {
    c.partPosition_ = Vector3::scale(bodyScale, pose.position);
    c.partRotation_ = pose.rotation;
    if (!c.isTrigger) {
      // A solid part has no collision object of its own; buildBody() puts its shape into the
      // body's.
      body->parts_.push_back(&c);
      takeOutOfWorld(*body);
      body->needsBuild_ = true;
      return;
    }
    // A body's trigger is its own object, carried along with the body after every step.
    body->triggers_.push_back(&c);
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setCollisionShape(c.shape_.get());
    c.object_->setUserPointer(&c);
    c.object_->setUserIndex2(body->serial_);
    // No contact response means overlaps are found but nothing is pushed. Kinematic marks it as an
    // object that is moved by code.
    c.object_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    c.object_->setActivationState(DISABLE_DEACTIVATION);
    // If the body is still waiting for its build this pose is provisional; placeTriggerWorld()
    // sets it again after the step.
    c.object_->setWorldTransform(partPose(body->body_->getWorldTransform(), body->comOffset_,
                                          c.partPosition_, c.partRotation_));
    bullet_->triggers.addCollisionObject(c.object_.get(), kBodyTrigger, maskFor(kBodyTrigger));
    // fixedStep() skips the trigger pass at zero. The count goes up only where a trigger gets an
    // object, matching the test in detach().
    ++triggerCount_;
    return;
  }
  // Static: a trigger among the triggers; a solid in the dynamics world, with a twin among the
  // triggers for the triggers that bodies carry. Static objects sleep: their bounds are refreshed
  // only when they move.
  auto makeStatic = [&](int flags) {
    auto object = std::make_unique<btCollisionObject>();
    // The object and its twin both borrow c.shape_, so it has to outlive them: detach() drops both
    // before buildShape() replaces it.
    object->setCollisionShape(c.shape_.get());
    object->setUserPointer(&c);
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
    object->setActivationState(ISLAND_SLEEPING);
    return object;
  };
  if (c.isTrigger) {
    c.object_ = makeStatic(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    c.object_ = makeStatic(0);
    c.twin_ = makeStatic(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  if (finite(pose.position) && finite(pose.rotation)) {
    c.object_->setWorldTransform(toBullet(pose.position, pose.rotation));
    if (c.twin_) c.twin_->setWorldTransform(c.object_->getWorldTransform());
  } else if (!c.poseFailed_) {
    c.poseFailed_ = true;
    Log::error(where(c) + ": the object's pose is not finite; the collider stays where it was");
  }
  if (c.isTrigger) {
    bullet_->triggers.addCollisionObject(c.object_.get(), kStaticTrigger, maskFor(kStaticTrigger));
    ++triggerCount_;
  } else {
    bullet_->world.addCollisionObject(c.object_.get(), kStaticSolid, maskFor(kStaticSolid));
    bullet_->triggers.addCollisionObject(c.twin_.get(), kStaticTwin, maskFor(kStaticTwin));
  }
}

// Accepts null and objects that are in no world: Bullet clears the broadphase handle on removal,
// so a repeated call does nothing.
void PhysicsWorld::removeFrom(btCollisionWorld& world, btCollisionObject* object) {
  if (object && object->getBroadphaseHandle()) world.removeCollisionObject(object);
}

void PhysicsWorld::detach(Collider& c) {
  // Goes by builtTrigger_, because isTrigger may have been switched since attach() chose the
  // world.
  if (c.object_ && c.builtTrigger_) --triggerCount_;
  removeFrom(c.builtTrigger_ ? bullet_->triggers : bullet_->world, c.object_.get());
  removeFrom(bullet_->triggers, c.twin_.get());
  c.object_.reset();
  c.twin_.reset();
  if (Rigidbody* b = c.body_) {
    if (std::erase(b->parts_, &c) > 0) {
      // The body's shape may hold this collider's; it waits outside the world for a new one.
      takeOutOfWorld(*b);
      // The body may point straight at this collider's shape, or at a compound holding a raw
      // pointer to it. Both links are cut before the shape can be replaced.
      b->body_->setCollisionShape(&bullet_->emptyShape);
      b->compound_.reset();
      b->needsBuild_ = true;
    }
    std::erase(b->triggers_, &c);
  }
  c.body_ = nullptr;
  c.attached_ = false;
  requestAttach(c);
}

bool PhysicsWorld::buildShape(Collider& c, Vector3 scale) {
  std::string error;
  std::unique_ptr<btCollisionShape> shape = c.buildShape(scale, error);
  // Stored even when the build fails, so the same bad scale is not tried and compared as new on
  // each pass.
  c.builtScale_ = scale;
  if (!shape) {
    if (!c.shapeFailed_) Log::error(where(c) + ": " + error + "; it takes no part in physics");
    // The error is logged once, until a successful build clears the flag.
    c.shapeFailed_ = true;
    c.shape_.reset();
    return false;
  }
  c.shapeFailed_ = false;
  // A body has one user pointer for all its parts; this one, on the shape, tells which collider
  // the shape came from.
  shape->setUserPointer(&c);
  c.shape_ = std::move(shape);
  return true;
}

void PhysicsWorld::placeStatic(Collider& c) {
  // There is no object when the shape could not be built.
  if (!c.object_) return;
  if (!finite(c.builtPosition_) || !finite(c.builtRotation_)) {
    if (!c.poseFailed_)
      Log::error(where(c) + ": the object's pose is not finite; the collider stays where it was");
    c.poseFailed_ = true;
    return;
  }
  c.object_->setWorldTransform(toBullet(c.builtPosition_, c.builtRotation_));
  if (c.builtTrigger_) {
    // Static objects sleep, so their bounds are refreshed by hand; otherwise the broadphase would
    // go on finding them in the old place.
    bullet_->triggers.updateSingleAabb(c.object_.get());
  } else {
    bullet_->world.updateSingleAabb(c.object_.get());
    c.twin_->setWorldTransform(c.object_->getWorldTransform());
    bullet_->triggers.updateSingleAabb(c.twin_.get());
  }
}

// ---- bodies ----

void PhysicsWorld::syncBody(Rigidbody& b) {
  // These three are set up by buildBody(), so a change needs a rebuild. Drag, gravity and frozen
  // axes can change in place through applyBodyFields().
  if (!same(b.mass, b.builtMass_) || b.isKinematic != b.builtKinematic_ ||
      !same(b.centerOfMass, b.builtCenterOfMass_))
    b.needsBuild_ = true;
  if (b.needsBuild_) {
    buildBody(b);
    // Still set when the pose was not finite: the body stays out of the world and is tried again
    // next pass.
    if (b.needsBuild_) return;
  } else {
    applyBodyFields(b);
  }
  Transform& t = b.transform();
  Vector3 position = t.position();
  Quaternion rotation = t.rotation();
  // Game code moved the object: the body jumps there, keeping its velocity.
  if (position != b.seenPosition_ || rotation != b.seenRotation_)
    placeBody(b, position, rotation, true);
  // Keeps the pose from before the step; writeBack() then moves seenPosition_ and seenRotation_
  // on.
  b.previousPosition_ = b.seenPosition_;
  b.previousRotation_ = b.seenRotation_;
  if (!b.targetPosition_ && !b.targetRotation_) return;
  // With one target given, the other half of the pose stays as last seen.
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
  // Reads the pose back from the transform, since going through the parents may round it. Storing
  // the target itself could look like a move by game code next pass.
  placeBody(b, t.position(), t.rotation(), true);
  b.previousPosition_ = b.seenPosition_;
  b.previousRotation_ = b.seenRotation_;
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
  // The raw fields are stored, not the values used in their place. With mass -1, Bullet gets 1 but
  // -1 is kept here; storing 1 would trigger a rebuild each pass.
  b.builtMass_ = b.mass;
  b.builtKinematic_ = kinematic;
  b.builtCenterOfMass_ = b.centerOfMass;
  b.comOffset_ = com;

  // One solid collider right at the centre of mass needs no compound around it.
  std::vector<Collider*> solid;
  for (Collider* part : b.parts_)
    if (part->shape_) solid.push_back(part);
  // Points the body away from the old compound before that is freed.
  rb.setCollisionShape(&bullet_->emptyShape);
  b.compound_.reset();
  btCollisionShape* shape = &bullet_->emptyShape;
  // With the centre at (0,0.5,0), a part at that same spot is used directly. A part at the origin
  // needs a compound, with the child at (0,-0.5,0).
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
    // Without a solid part the inertia stays zero, which Bullet takes as no response to torque.
    if (!solid.empty()) shape->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    // Bullet's activate() cannot leave DISABLE_DEACTIVATION, so without the forced change a body
    // that was once kinematic would never sleep.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  }
  rb.updateInertiaTensor();
  const btTransform pose = comPose(position, rotation, com);
  rb.setWorldTransform(pose);
  rb.setInterpolationWorldTransform(pose);
  b.seenPosition_ = position;
  b.seenRotation_ = rotation;

  // Group 0 matches no mask, so a body without solid parts still moves but meets nothing.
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
    b.proxy_->setActivationState(DISABLE_DEACTIVATION);
    b.proxy_->setWorldTransform(pose);
    bullet_->triggers.addCollisionObject(b.proxy_.get(), kBodyProxy, maskFor(kBodyProxy));
  }
  b.inWorld_ = true;
  b.needsBuild_ = false;
  // Forces every field to be set again, after addRigidBody(), which hands the world's gravity to a
  // body not flagged against it.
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
  // One bit per axis, so a single compare finds any change: X and Z frozen give 1 + 4 = 5.
  const std::uint8_t freeze =
      (b.freezeRotationX ? 1 : 0) | (b.freezeRotationY ? 2 : 0) | (b.freezeRotationZ ? 4 : 0);
  if (all || freeze != b.appliedFreeze_) {
    rb.setAngularFactor(
        btVector3(b.freezeRotationX ? 0 : 1, b.freezeRotationY ? 0 : 1, b.freezeRotationZ ? 0 : 1));
    // The factor only scales later changes, so spin already there is cut too: (2,3,1) with X
    // frozen becomes (0,3,1).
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
  // Bullet works out a kinematic body's velocity from the gap between its interpolation and world
  // transforms. A teleport closes the gap; a kinematic target leaves it open, so the body pushes
  // what it meets.
  if (teleport) {
    rb.setInterpolationWorldTransform(pose);
    b.seenPosition_ = position;
    b.seenRotation_ = rotation;
  }
  rb.activate(true);
  if (b.inWorld_) bullet_->world.updateSingleAabb(&rb);
}

// Does nothing for a body already out. A caller that wants it back sets needsBuild_, and
// buildBody() adds it again.
void PhysicsWorld::takeOutOfWorld(Rigidbody& b) {
  if (!b.inWorld_) return;
  bullet_->world.removeRigidBody(b.body_.get());
  removeFrom(bullet_->triggers, b.proxy_.get());
  b.inWorld_ = false;
}

// ---- after the step ----

void PhysicsWorld::writeBack() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    btRigidBody& rb = *b->body_;
    Transform& t = b->transform();
    if (b->builtKinematic_) {
      // Without a target a kinematic body was not moved by the step, so there is nothing to write.
      if (!b->targetPosition_ && !b->targetRotation_) continue;
      t.setPositionAndRotation(b->targetPosition_.value_or(b->seenPosition_),
                               b->targetRotation_.value_or(b->seenRotation_));
      // Kept until now because syncBody() only reads a kinematic body's targets, and the lines
      // above still need them.
      b->targetPosition_.reset();
      b->targetRotation_.reset();
    } else {
      if (!rb.isActive()) continue;
      const btTransform& pose = rb.getWorldTransform();
      const Quaternion rotation = fromBullet(pose.getRotation());
      // The reverse of comPose(): centre (9,0,0), turned 90 degrees about z with offset (0,1,0),
      // gives the origin (10,0,0) again.
      t.setPositionAndRotation(fromBullet(pose.getOrigin()) - rotation * b->comOffset_, rotation);
    }
    // What the transform reads back, so the next step can tell game code's moves from ours.
    b->seenPosition_ = t.position();
    b->seenRotation_ = t.rotation();
  }
}

// Copies the poses left by the step, so it has to run before the trigger pass that tests for
// overlaps.
void PhysicsWorld::placeTriggerWorld() {
  for (Rigidbody* b : bodies_) {
    if (!b->inWorld_) continue;
    const btTransform& pose = b->body_->getWorldTransform();
    if (b->proxy_) b->proxy_->setWorldTransform(pose);
    for (Collider* c : b->triggers_) {
      if (c->object_)
        c->object_->setWorldTransform(
            partPose(pose, b->comOffset_, c->partPosition_, c->partRotation_));
    }
  }
}

}  // namespace curbside
