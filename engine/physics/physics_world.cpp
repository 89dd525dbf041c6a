// PhysicsWorld: registration, the fixed step, ray casts and the physics types.
#include "engine/physics/physics_world.h"

#include <chrono>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/solid_ray.h"

namespace curbside {
namespace {

// The nearest hit that is not a trigger (unless wanted) and not being destroyed.
class NearestHit : public btCollisionWorld::ClosestRayResultCallback {
 public:
  NearestHit(const btVector3& from, const btVector3& to, bool triggers)
      : ClosestRayResultCallback(from, to), triggers_(triggers) {}
  Collider* collider = nullptr;

  // Among the triggers only the triggers themselves: proxies and twins repeat solids.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Replaces Bullet's group and mask test. For the solid world each object passes, and
    // addSingleResult() does the rest of the choosing.
    return !triggers_ || (proxy->m_collisionFilterGroup &
                          (physics_detail::kStaticTrigger | physics_detail::kBodyTrigger));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    // A compound reports the child it hit as the "triangle" index.
    int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = physics_detail::colliderOf(result.m_collisionObject, child);
    // Bullet shortens the ray to the returned fraction. Returning the current one leaves the ray
    // as it was, so something behind the ignored collider can still be hit.
    if (!c || c->isDestroying()) return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
  }

 private:
  bool triggers_;
};

}  // namespace

PhysicsWorld::PhysicsWorld()
    : bullet_(std::make_unique<physics_detail::BulletWorld>()),
      contacts_(std::make_unique<ContactTracker>()) {
  bullet_->world.setGravity(btVector3(0, kGravity, 0));
  // Bullet hands `this` back as the world's user info, so the object must keep its address. True
  // asks for the call before each substep, false for the one after.
  bullet_->world.setInternalTickCallback(&PhysicsWorld::substepHook, this, true);
  bullet_->world.setInternalTickCallback(&PhysicsWorld::afterSubstepHook, this, false);
}

// Colliders and bodies may outlive the world, so their pointers to it are cleared. Objects leave
// Bullet before they are freed, because Bullet holds plain pointers to them.
PhysicsWorld::~PhysicsWorld() {
  unwatchAll();
  contacts_->clear();
  for (Rigidbody* b : bodies_) {
    takeOutOfWorld(*b);
    b->world_ = nullptr;
    b->parts_.clear();
    b->triggers_.clear();
  }
  for (ColliderEntry& entry : colliders_) {
    Collider* c = entry.collider;
    removeFrom(
        c->builtTrigger_ ? static_cast<btCollisionWorld&>(bullet_->triggers) : bullet_->world,
        c->object_.get());
    removeFrom(bullet_->triggers, c->twin_.get());
    c->object_.reset();
    c->twin_.reset();
    c->body_ = nullptr;
    c->world_ = nullptr;
  }
}

// ---- registration ----

void PhysicsWorld::add(Collider& c) {
  if (c.world_ == this) return;
  c.world_ = this;
  // colliders_[c.slot_] has to be this collider's entry at all times; remove() repairs the slot of
  // the entry it moves.
  c.slot_ = colliders_.size();
  ColliderEntry entry;
  entry.collider = &c;
  colliders_.push_back(entry);
  c.attached_ = false;
  // Nothing is built here. The next syncTransforms() finds the owner and attaches the collider.
  c.needsAttach_ = true;
  c.body_ = nullptr;
}

// The order matters: pairs end while the collider still has its objects, and detach() needs a
// valid slot_ to clear the watch.
void PhysicsWorld::remove(Collider& c, bool notify) {
  if (c.world_ != this) return;
  contacts_->endPairsOf(c, notify);
  detach(c);
  // Fills the gap with the last entry, so order is not kept. Of five entries, removing slot 1
  // moves the one in slot 4 there.
  ColliderEntry& last = colliders_.back();
  last.collider->slot_ = c.slot_;
  colliders_[c.slot_] = last;
  colliders_.pop_back();
  c.world_ = nullptr;
  // Comes last, with the lists consistent again, because exit hooks may change them.
  if (notify) contacts_->sendExits();
}

void PhysicsWorld::add(Rigidbody& b) {
  if (b.world_ == this) return;
  b.world_ = this;
  b.slot_ = bodies_.size();
  bodies_.push_back(&b);
  toAwake(b);
  // A new serial for each registration, with 0 after removal, sets a body added again apart from
  // its earlier stay.
  b.serial_ = nextSerial_++;
  b.clearCount_ = 0;
  b.chainWatched_ = false;
  // Moving an upper body also moves one below it, so with this set takeChanges() may no longer
  // stop at a body whose scale is unchanged.
  for (Rigidbody* other : b.gameObject().getComponentsInChildren<Rigidbody>(true))
    if (other != &b && other->world_ == this) nestedBodies_ = true;
  b.needsBuild_ = true;
  noteBody(b, true);
  markSubtree(b.transform());
}

void PhysicsWorld::remove(Rigidbody& b, bool notify) {
  if (b.world_ != this) return;
  takeOutOfWorld(b);
  forgetMove(b);
  // A copy, because detach() erases each collider from the body's own lists.
  std::vector<Collider*> members = b.parts_;
  members.insert(members.end(), b.triggers_.begin(), b.triggers_.end());
  for (Collider* c : members) {
    contacts_->endPairsOf(*c, notify);
    // Leaves the collider registered and asking to be attached, so the next pass gives it to a
    // body further up or makes it static.
    detach(*c);
  }
  dropBody(b);
  noteBody(b, false);
  b.world_ = nullptr;
  b.serial_ = 0;
  b.needsBuild_ = true;
  if (notify) contacts_->sendExits();
}

void PhysicsWorld::markSubtree(Transform& root) {
  // A new body may claim colliders that were static or belonged to a body further up.
  for (Collider* c : root.gameObject().getComponentsInChildren<Collider>(true)) {
    // Only marks them. findBody() decides in the next pass, so a collider with a nearer body goes
    // back to that one.
    if (c->world_ == this) requestAttach(*c);
  }
}

// ---- stepping ----

void PhysicsWorld::syncTransforms() {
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
  // Has to run before the loop below, since it clears the watched flag of colliders under the
  // changed transforms.
  takeChanges();
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    // Most colliders are static zones nothing has touched: a few compares each.
    if (colliders_[i].watched && unmoved(colliders_[i])) continue;
    syncCollider(*colliders_[i].collider);
  }
  std::vector<Collider*> leaving;
  leaving.swap(leaving_);
  for (Collider* c : leaving) {
    if (c->world_ == this) remove(*c, true);
  }
  // A body woken moves to the first part of the list, swapping with one already looked at.
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody& b = *bodies_[i];
    syncBody(b);
    // Woken by game code (a call, a teleport): back among the bodies Bullet steps.
    if (b.resting_ && (b.poked_ || b.placed_)) wake(b);
  }
  syncing_ = false;
  contacts_->sendExits();
}

// One step in strict order: game changes in, Bullet's substeps, results out, trigger overlaps,
// then contact events.
void PhysicsWorld::fixedStep(double seconds) {
  // Substep callbacks and contact hooks run while this is set, and a nested step would change the
  // lists and poses they are called from.
  if (stepping_) {
    Log::error("a physics step was asked for from inside a physics step; ignored");
    return;
  }
  stepping_ = true;
  syncTransforms();
  wakeNearMovers(seconds);
  // Rounds to the nearest count, at least one, then divides the time evenly so none is lost: 2.4
  // times kSubstep gives two substeps of 1.2 times kSubstep.
  const int substeps = std::max(1, static_cast<int>(std::lround(seconds / kSubstep)));
  const btScalar substep = static_cast<btScalar>(seconds / substeps);
  const auto bulletStart = std::chrono::steady_clock::now();
  bullet_->world.advance(substep, substeps);
  bulletTime_ += std::chrono::steady_clock::now() - bulletStart;
  writeBack();
  recordMoves();
  // Bodies coming to rest now are placed among the triggers as they go (rest).
  restSleepers();
  // With no trigger anywhere there is nothing to overlap.
  if (triggerCount_ > 0) {
    // The triggers are moved to where the bodies ended before overlaps are looked for.
    placeTriggerWorld();
    bullet_->triggerPass();
  } else {
    bullet_->settle();
  }
  // Runs after writeBack(), so hooks see the new transforms. stepping_ is still set, so a step
  // asked for from a hook is refused.
  contacts_->dispatch(bullet_->dispatcher, bullet_->overlaps);
  stepping_ = false;
}

void PhysicsWorld::substepHook(btDynamicsWorld* world, btScalar seconds) {
  auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
  // Callbacks may remove themselves; ones added during the walk wait for the next substep.
  const std::size_t count = self->substepCallbacks_.size();
  // The count keeps out callbacks added during the walk; the size check keeps the index valid when
  // some are removed.
  for (std::size_t i = 0; i < count && i < self->substepCallbacks_.size(); ++i) {
    // A copy, because a callback that removes itself would otherwise destroy the function while it
    // runs.
    auto call = self->substepCallbacks_[i].call;
    call(static_cast<float>(seconds));
  }
}

void PhysicsWorld::afterSubstepHook(btDynamicsWorld* world, btScalar) {
  auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
  // Done after each substep, as the next one may replace the contact points.
  self->contacts_->notePeaks(self->bullet_->dispatcher);
}

int PhysicsWorld::addSubstepCallback(std::function<void(float)> callback) {
  // Substep and draw callbacks share one counter, so an id belongs to one callback, though each
  // remove function searches only its own list.
  int id = nextCallbackId_++;
  substepCallbacks_.push_back({id, std::move(callback)});
  return id;
}

void PhysicsWorld::removeSubstepCallback(int id) {
  std::erase_if(substepCallbacks_, [id](const SubstepCallback& s) { return s.id == id; });
}

int PhysicsWorld::addDrawCallback(std::function<void()> callback) {
  int id = nextCallbackId_++;
  drawCallbacks_.push_back({id, std::move(callback)});
  return id;
}

void PhysicsWorld::removeDrawCallback(int id) {
  std::erase_if(drawCallbacks_, [id](const DrawCallback& d) { return d.id == id; });
}

void PhysicsWorld::render() {
  // As with substeps: callbacks may remove themselves; ones added now wait for the next frame.
  const std::size_t count = drawCallbacks_.size();
  for (std::size_t i = 0; i < count && i < drawCallbacks_.size(); ++i) {
    auto call = drawCallbacks_[i].call;
    call();
  }
}

Vector3 PhysicsWorld::gravity() const {
  return fromBullet(bullet_->world.getGravity());
}

void PhysicsWorld::setGravity(Vector3 gravity) {
  bullet_->world.setGravity(toBullet(gravity));
  for (Rigidbody* b : bodies_) {
    // Bullet passes new gravity on to active bodies only, so sleeping ones are given it here.
    // Bodies with gravity off are left alone.
    if (b->appliedGravity_) b->body_->setGravity(toBullet(gravity));
  }
}

// ---- queries ----

bool PhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers) const {
  const float length = direction.magnitude();
  const bool finiteOrigin =
      std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
  // Written as !(x > limit) so that NaN is refused as well. An infinite maxDistance passes and is
  // cut to kMaxRayLength below.
  if (!finiteOrigin || !(length > kEpsilon) || !std::isfinite(length) || !(maxDistance > 0))
    return false;
  maxDistance = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = toBullet(origin);
  // The direction may have any length: (0,0,4) with maxDistance 10 ends 10 units away, not 40.
  const btVector3 to = toBullet(origin + direction / length * maxDistance);
  NearestHit solid(from, to, false);
  bullet_->world.rayTest(from, to, solid);
  const NearestHit* best = solid.collider ? &solid : nullptr;
  NearestHit trigger(from, to, true);
  if (hitTriggers) {
    bullet_->triggers.rayTest(from, to, trigger);
    // Both rays have the same ends, so their fractions can be compared directly. On a tie the
    // solid wins.
    if (trigger.collider && (!best || trigger.m_closestHitFraction < best->m_closestHitFraction))
      best = &trigger;
  }
  if (!best) return false;
  hit.point = fromBullet(best->m_hitPointWorld);
  hit.normal = fromBullet(best->m_hitNormalWorld).normalized();
  // Uses the distance after the cut, which is the ray's real length: fraction 0.25 of 20 is 5.
  hit.distance = best->m_closestHitFraction * maxDistance;
  hit.collider = best->collider;
  return true;
}

bool PhysicsWorld::lineCast(Vector3 from, Vector3 to, RaycastHit& hit, bool hitTriggers) const {
  // Two equal points give length zero, which raycast() answers with false.
  return raycast(from, to - from, (to - from).magnitude(), hit, hitTriggers);
}

bool PhysicsWorld::solidLineCast(Vector3 from, Vector3 to, RaycastHit& hit, Rigidbody* passThrough,
                                 bool skipDynamic) const {
  physics_detail::SolidRay ray;
  ray.skipDynamic = skipDynamic;
  if (passThrough) ray.ignored = passThrough->bulletBody();
  btVector3 point, normal;
  btScalar fraction = 0;
  const btCollisionObject* object = nullptr;
  int child = -1;
  // On a miss `hit` is left untouched, so callers must check the result first.
  if (!ray.cast(bullet_->world, toBullet(from), toBullet(to), point, normal, fraction, &object,
                &child))
    return false;
  hit.point = fromBullet(point);
  hit.normal = fromBullet(normal);
  hit.distance = fraction * (to - from).magnitude();
  hit.collider = physics_detail::colliderOf(object, child);
  return true;
}

void PhysicsWorld::solidLineCasts(std::span<LineCast> casts, Rigidbody* passThrough,
                                  bool skipDynamic) const {
  constexpr int kMost = 16;
  physics_detail::SolidRay ray;
  ray.skipDynamic = skipDynamic;
  if (passThrough) ray.ignored = passThrough->bulletBody();
  // Works in batches that fit the fixed array: 40 casts run as 16, 16 and 8.
  for (std::size_t first = 0; first < casts.size(); first += kMost) {
    const int count = static_cast<int>(std::min<std::size_t>(kMost, casts.size() - first));
    std::array<physics_detail::SolidRay::Segment, kMost> segments;
    for (int i = 0; i < count; ++i) {
      segments[i].from = toBullet(casts[first + i].from);
      segments[i].to = toBullet(casts[first + i].to);
    }
    ray.castAll(bullet_->broadphase, segments.data(), count);
    for (int i = 0; i < count; ++i) {
      LineCast& cast = casts[first + i];
      const physics_detail::SolidRay::Segment& s = segments[i];
      cast.hit = s.hit;
      // A miss leaves cast.result with its old contents; only cast.hit tells whether it is valid.
      if (!s.hit) continue;
      cast.result.point = fromBullet(s.point);
      cast.result.normal = fromBullet(s.normal);
      cast.result.distance = s.fraction * (cast.to - cast.from).magnitude();
      cast.result.collider = physics_detail::colliderOf(s.object, s.child);
    }
  }
}

// ---- installation ----

PhysicsWorld& installPhysics(Engine& engine) {
  // A repeated call returns the world already installed and changes nothing.
  if (PhysicsWorld* existing = engine.findSystem<PhysicsWorld>()) return *existing;
  PhysicsWorld& physics = engine.addSystem(std::make_unique<PhysicsWorld>());
  physics.setInterpolation(!engine.options().headless);
  // Objects made before the install join now, as if they had just been enabled.
  engine.world().forEachObject(
      [&](GameObject& object) {
        for (auto& c : object.components()) {
          if (!c->isActiveAndEnabled()) continue;
          // The order of components does not matter: owners are looked up in the next sync, when
          // both the bodies and the colliders are registered.
          if (auto* body = dynamic_cast<Rigidbody*>(c.get())) physics.add(*body);
          if (auto* collider = dynamic_cast<Collider*>(c.get())) physics.add(*collider);
        }
        return true;
      },
      false);
  return physics;
}

void registerPhysicsTypes() {
  TypeRegistry& registry = TypeRegistry::instance();
  registry.add<Rigidbody>("Rigidbody");
  registry.add<Collider>("Collider");
  registry.add<BoxCollider>("BoxCollider");
  registry.add<SphereCollider>("SphereCollider");
  registry.add<CapsuleCollider>("CapsuleCollider");
  registry.add<MeshCollider>("MeshCollider");
}

}  // namespace curbside
