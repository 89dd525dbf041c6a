// Carrying colliders into Bullet: attaching them to a body or the static world, following
// their transforms, and the cheap check that skips static colliders nothing has moved.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sync_helpers.h"

namespace curbside {

using namespace physics_detail;

namespace {

// A point given in a transform's local axes, carried up its parents to `stop` (excluded; null
// for the world), with the rotation and scale on the way and a key naming the chain.
struct ChainPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::one();
  std::uintptr_t chain = 0;
  bool reached = false;
};

ChainPose chainPose(const Transform& from, const Transform* stop, Vector3 point) {
  ChainPose out;
  out.position = point;
  const Transform* t = &from;
  for (; t && t != stop; t = t->parent()) {
    out.position =
        t->localRotation() * Vector3::scale(t->localScale(), out.position) + t->localPosition();
    out.rotation = t->localRotation() * out.rotation;
    out.scale = Vector3::scale(t->localScale(), out.scale);
    out.chain = out.chain * 31 + reinterpret_cast<std::uintptr_t>(t);
  }
  out.reached = t == stop;
  return out;
}

}  // namespace

bool PhysicsWorld::unmoved(const ColliderEntry& entry) {
  // Bit for bit: cheaper than float compares, and a change of sign of zero only costs a re-read.
  const Collider& c = *entry.collider;
  if (c.isDestroying() || c.isTrigger != entry.trigger || !sameBits(c.center, entry.center))
    return false;
  switch (entry.shapeSize) {
    case sizeof(Vector3):
      return std::memcmp(entry.shape, entry.shapeSeen.data(), sizeof(Vector3)) == 0;
    case sizeof(float):
      return std::memcmp(entry.shape, entry.shapeSeen.data(), sizeof(float)) == 0;
    default:
      return !c.shapeFieldsChanged();
  }
}

void PhysicsWorld::watch(Collider& c) {
  ColliderEntry& entry = colliders_[c.slot_];
  entry.watched = false;
  // Watched until anything between it and the root moves, or its own fields change.
  if (c.world_ != this || !c.attached_ || c.needsAttach_) return;
  if (c.body_ && !c.body_->inWorld_) return;
  // Held by another world's watch: checked the long way.
  if (!watchChain(c.gameObject().transform())) return;
  entry.trigger = c.isTrigger;
  entry.center = c.center;
  // Just built or found unchanged, so the fields now are those of the build.
  const std::span<const std::byte> shape = c.shapeFieldBytes();
  const bool plain = shape.size() == sizeof(Vector3) || shape.size() == sizeof(float);
  entry.shapeSize = plain ? static_cast<std::uint8_t>(shape.size()) : 0;
  entry.shape = plain ? shape.data() : nullptr;
  if (plain) std::copy(shape.begin(), shape.end(), entry.shapeSeen.begin());
  entry.watched = true;
}

void PhysicsWorld::requestAttach(Collider& c) {
  c.needsAttach_ = true;
  if (c.world_ == this) colliders_[c.slot_].watched = false;
}

Rigidbody* PhysicsWorld::findBody(const Collider& c) const {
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
    leaving_.push_back(&c);
    return;
  }
  resyncCollider(c);
  watch(c);
}

void PhysicsWorld::resyncCollider(Collider& c) {
  Rigidbody* body = c.body_;
  if (c.attached_ && !c.needsAttach_) {
    ChainPose pose = chainPose(c.transform(), body ? &body->transform() : nullptr, c.center);
    if (pose.reached && pose.chain == c.builtChain_ && c.isTrigger == c.builtTrigger_) {
      Vector3 scale =
          body ? Vector3::scale(body->transform().lossyScale(), pose.scale) : pose.scale;
      if (scale != c.builtScale_ || c.shapeFieldsChanged()) {
        // A new shape in the same place: rebuilt, its pairs kept.
        detach(c);
        attach(c, body);
        return;
      }
      if (pose.position == c.builtPosition_ && pose.rotation == c.builtRotation_) return;
      c.builtPosition_ = pose.position;
      c.builtRotation_ = pose.rotation;
      if (!body) {
        placeStatic(c);
      } else {
        c.partPosition_ = Vector3::scale(body->transform().lossyScale(), pose.position);
        c.partRotation_ = pose.rotation;
        if (!c.isTrigger && c.shape_) {
          takeOutOfWorld(*body);
          body->needsBuild_ = true;
        }
        triggersMoved(*body);  // a trigger moved on its body is placed again
      }
      return;
    }
  }
  // New, moved in the hierarchy, or switched between trigger and solid: with another owner or
  // role its pairs start again.
  Rigidbody* next = findBody(c);
  if (c.attached_) {
    if (next != body || c.isTrigger != c.builtTrigger_) contacts_->endPairsOf(c, true);
    detach(c);
  }
  attach(c, next);
}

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
  if (!buildShape(c, Vector3::scale(bodyScale, pose.scale))) return;

  if (body) {
    c.partPosition_ = Vector3::scale(bodyScale, pose.position);
    c.partRotation_ = pose.rotation;
    if (!c.isTrigger) {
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
    c.object_->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    c.object_->setActivationState(DISABLE_DEACTIVATION);
    c.object_->setWorldTransform(partPose(body->body_->getWorldTransform(), body->comOffset_,
                                          c.partPosition_, c.partRotation_));
    bullet_->triggers.addCollisionObject(c.object_.get(), kBodyTrigger, maskFor(kBodyTrigger));
    triggersMoved(*body);  // placed and put to sleep with the rest of the body's
    ++triggerCount_;
    return;
  }
  // Static: a trigger among the triggers; a solid in the dynamics world, with a twin among the
  // triggers for the triggers that bodies carry. Static objects sleep: their bounds are refreshed
  // only when they move.
  auto makeStatic = [&](int flags) {
    auto object = std::make_unique<btCollisionObject>();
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
    c.object_->setFriction(surfaceFriction(c.friction));
    c.object_->setRestitution(surfaceBounciness(c.bounciness));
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
    bullet_->awakeForOnePass(*c.object_);
    ++triggerCount_;
  } else {
    bullet_->world.addCollisionObject(c.object_.get(), kStaticSolid, maskFor(kStaticSolid));
    bullet_->triggers.addCollisionObject(c.twin_.get(), kStaticTwin, maskFor(kStaticTwin));
    bullet_->awakeForOnePass(*c.twin_);
  }
}

void PhysicsWorld::removeFrom(btCollisionWorld& world, btCollisionObject* object) {
  if (object && object->getBroadphaseHandle()) world.removeCollisionObject(object);
  bullet_->forget(object);
}

void PhysicsWorld::detach(Collider& c) {
  if (c.object_ && c.builtTrigger_) --triggerCount_;
  removeFrom(c.builtTrigger_ ? static_cast<btCollisionWorld&>(bullet_->triggers) : bullet_->world,
             c.object_.get());
  removeFrom(bullet_->triggers, c.twin_.get());
  c.object_.reset();
  c.twin_.reset();
  if (Rigidbody* b = c.body_) {
    if (std::erase(b->parts_, &c) > 0) {
      // The body's shape may hold this collider's; it waits outside the world for a new one.
      takeOutOfWorld(*b);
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
  c.builtScale_ = scale;
  if (!shape) {
    if (!c.shapeFailed_) Log::error(where(c) + ": " + error + "; it takes no part in physics");
    c.shapeFailed_ = true;
    c.shape_.reset();
    return false;
  }
  c.shapeFailed_ = false;
  shape->setUserPointer(&c);
  c.shape_ = std::move(shape);
  return true;
}

void PhysicsWorld::placeStatic(Collider& c) {
  if (!c.object_) return;
  if (!finite(c.builtPosition_) || !finite(c.builtRotation_)) {
    if (!c.poseFailed_)
      Log::error(where(c) + ": the object's pose is not finite; the collider stays where it was");
    c.poseFailed_ = true;
    return;
  }
  c.object_->setWorldTransform(toBullet(c.builtPosition_, c.builtRotation_));
  // Moved: tested again in the next pass, against bodies asleep too.
  if (c.builtTrigger_) {
    bullet_->triggers.updateSingleAabb(c.object_.get());
    bullet_->awakeForOnePass(*c.object_);
  } else {
    bullet_->world.updateSingleAabb(c.object_.get());
    c.twin_->setWorldTransform(c.object_->getWorldTransform());
    bullet_->triggers.updateSingleAabb(c.twin_.get());
    bullet_->awakeForOnePass(*c.twin_);
  }
}

}  // namespace curbside
