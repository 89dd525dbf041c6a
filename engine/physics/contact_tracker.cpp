// Trigger and collision pairs from one collision pass to the next, and the hooks they send.
#include "engine/physics/contact_tracker.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "engine/physics/bullet_math.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace curbside {
namespace {

GameObject* bodyObjectOf(const Collider& c) {
  return c.attachedRigidbody() ? &c.attachedRigidbody()->gameObject() : nullptr;
}

}  // namespace

bool ContactTracker::isDynamic(const Collider& c) {
  const Rigidbody* body = c.attachedRigidbody();
  return body && !body->builtKinematic_;
}

// Static, or on a body asleep: nothing about its touching pairs can change this step.
bool ContactTracker::atRest(const Collider& c) {
  const Rigidbody* body = c.attachedRigidbody();
  return !body || !body->body_->isActive();
}

// Static, or on a body set aside (PhysicsWorld::rest), which only PhysicsWorld::wake undoes.
bool ContactTracker::setAside(const Collider& c) {
  const Rigidbody* body = c.attachedRigidbody();
  return !body || body->resting_;
}

void ContactTracker::unpark() {
  unparkDue_ = false;
  parking_.clear();
  std::erase_if(parked_, [&](const Pair& p) {
    if (setAside(*p.a) && setAside(*p.b)) return false;
    parking_.push_back(p);
    return true;
  });
  if (parking_.empty()) return;
  resting_.clear();
  std::merge(pairs_.begin(), pairs_.end(), parking_.begin(), parking_.end(),
             std::back_inserter(resting_));
  pairs_.swap(resting_);
}

ContactTracker::Pair* ContactTracker::find(ObjectId first, ObjectId second) {
  Pair key;
  key.first = first;
  key.second = second;
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key);
  return it != pairs_.end() && it->first == first && it->second == second ? &*it : nullptr;
}

void ContactTracker::collect(btDispatcher& solids) {
  const int count = solids.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = solids.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* objectA = m->getBody0();
    const btCollisionObject* objectB = m->getBody1();
    // Bodies at rest on each other or on the ground: their pair stays as it was (dispatch).
    if (!objectA->isActive() && !objectB->isActive()) continue;
    const btManifoldPoint& point = m->getContactPoint(0);
    Collider* a = physics_detail::colliderOf(objectA, point.m_index0);
    Collider* b = physics_detail::colliderOf(objectB, point.m_index1);
    if (!a || !b || a == b) continue;
    if (!isDynamic(*a) && !isDynamic(*b)) continue;
    Pair pair;
    pair.first = a->id();
    pair.second = b->id();
    pair.a = a;
    pair.b = b;
    // The strongest point stands for the contact; the pair's push is the sum over its points.
    float total = 0, strongest = -1;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      total += p.m_appliedImpulse;
      if (p.m_appliedImpulse > strongest) {
        strongest = p.m_appliedImpulse;
        pair.point = fromBullet(p.m_positionWorldOnB);
        pair.normal = fromBullet(p.m_normalWorldOnB);  // from body 1 towards body 0
      }
    }
    if (const Peak* peak = findPeak(m)) total = std::max(total, peak->impulse);
    pair.impulse = total;
    if (b->id() < a->id()) {
      std::swap(pair.a, pair.b);
      std::swap(pair.first, pair.second);
      pair.normal = -pair.normal;
    }
    current_.push_back(pair);
  }
}

void ContactTracker::collect(const std::vector<physics_detail::TriggerOverlap>& triggers) {
  for (const physics_detail::TriggerOverlap& o : triggers) {
    Collider* a = physics_detail::colliderOf(o.objectA, o.childA);
    Collider* b = physics_detail::colliderOf(o.objectB, o.childB);
    if (!a || !b || a == b) continue;
    if (!a->attachedRigidbody() && !b->attachedRigidbody()) continue;
    if (b->id() < a->id()) std::swap(a, b);
    Pair pair;
    pair.first = a->id();
    pair.second = b->id();
    pair.a = a;
    pair.b = b;
    pair.trigger = true;
    current_.push_back(pair);
  }
}

const ContactTracker::Peak* ContactTracker::findPeak(const btPersistentManifold* m) const {
  auto at = std::lower_bound(peaks_.begin(), peaks_.end(), m,
                             [](const Peak& p, const btPersistentManifold* key) {
                               return std::less<>()(p.manifold, key);
                             });
  return at != peaks_.end() && at->manifold == m ? &*at : nullptr;
}

void ContactTracker::notePeaks(btDispatcher& solids) {
  const int count = solids.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = solids.getManifoldByIndexInternal(i);
    // Pairs at rest are not read by the next dispatch: their figures are left from when they
    // last moved.
    if (!m->getBody0()->isActive() && !m->getBody1()->isActive()) continue;
    const int points = m->getNumContacts();
    float total = 0;
    for (int k = 0; k < points; ++k) total += m->getContactPoint(k).m_appliedImpulse;
    if (total <= 0) continue;
    auto at = std::lower_bound(peaks_.begin(), peaks_.end(), m,
                               [](const Peak& p, const btPersistentManifold* key) {
                                 return std::less<>()(p.manifold, key);
                               });
    if (at == peaks_.end() || at->manifold != m) at = peaks_.insert(at, Peak{m, 0});
    at->impulse = std::max(at->impulse, total);
  }
}

void ContactTracker::dispatch(btDispatcher& solids,
                              const std::vector<physics_detail::TriggerOverlap>& triggers) {
  if (unparkDue_) unpark();
  current_.clear();
  collect(solids);
  collect(triggers);
  peaks_.clear();
  std::sort(current_.begin(), current_.end());
  auto same = [](const Pair& x, const Pair& y) {
    return x.first == y.first && x.second == y.second;
  };
  // Parts of one body may share a pair: it keeps the hardest of their contacts.
  for (std::size_t i = 1; i < current_.size(); ++i) {
    Pair& kept = current_[i - 1];
    Pair& next = current_[i];
    if (same(kept, next) && next.impulse > kept.impulse) std::swap(kept, next);
  }
  current_.erase(std::unique(current_.begin(), current_.end(), same), current_.end());
  // Carry each surviving pair's state over; pairs that are gone end with an exit. A touching
  // pair whose sides are all at rest was not read again and is kept as it was, so resting bodies
  // cost the step no sorting.
  auto old = pairs_.begin();
  resting_.clear();
  parking_.clear();
  auto ended = [&](const Pair& p) {
    if (!p.trigger && p.entered && setAside(*p.a) && setAside(*p.b)) {
      parking_.push_back(p);
    } else if (!p.trigger && atRest(*p.a) && atRest(*p.b)) {
      resting_.push_back(p);
    } else if (p.trigger && p.entered) {
      exits_.push_back({p.a, p.b, bodyObjectOf(*p.a), bodyObjectOf(*p.b)});
    }
  };
  for (Pair& p : current_) {
    for (; old != pairs_.end() && *old < p; ++old) ended(*old);
    if (old != pairs_.end() && old->first == p.first && old->second == p.second) {
      p.entered = old->entered;
      ++old;
    }
  }
  for (; old != pairs_.end(); ++old) ended(*old);
  if (!parking_.empty()) {
    const std::size_t before = parked_.size();
    parked_.insert(parked_.end(), parking_.begin(), parking_.end());
    std::inplace_merge(parked_.begin(), parked_.begin() + static_cast<std::ptrdiff_t>(before),
                       parked_.end());
  }
  if (resting_.empty()) {
    pairs_.swap(current_);
  } else {
    pairs_.clear();
    std::merge(current_.begin(), current_.end(), resting_.begin(), resting_.end(),
               std::back_inserter(pairs_));
  }
  sendExits();

  // Hooks may end pairs (never add them), so each event looks its pair up again.
  for (int pass = 0; pass < 2; ++pass) {
    const bool entering = pass == 0;
    events_.clear();
    for (const Pair& p : pairs_) {
      if (entering ? !p.entered : p.trigger) events_.emplace_back(p.first, p.second);
    }
    for (auto [first, second] : events_) {
      Pair* p = find(first, second);
      // Enters go to pairs not yet entered, stays to pairs already entered; a side that is
      // being destroyed takes part in neither.
      const bool due = p && (entering ? !p->entered : p->entered);
      if (!due || p->a->isDestroying() || p->b->isDestroying()) continue;
      if (entering) p->entered = true;
      Collider& a = *p->a;
      Collider& b = *p->b;
      const Hook hook = !p->trigger ? kCollision : entering ? kEnter : kStay;
      if (hook == kCollision) {
        // Copies: a hook may end pairs, which moves the list under p.
        const CollisionContact forA{&b, p->impulse, p->point, p->normal};
        const CollisionContact forB{&a, p->impulse, p->point, -p->normal};
        send(a, bodyObjectOf(a), b, hook, &forA);
        if (!find(first, second)) continue;
        send(b, bodyObjectOf(b), a, hook, &forB);
        continue;
      }
      send(a, bodyObjectOf(a), b, hook);
      if (!find(first, second)) continue;
      send(b, bodyObjectOf(b), a, hook);
    }
  }
}

void ContactTracker::endPairsOf(const Collider& collider, bool notify) {
  const ObjectId id = collider.id();
  std::erase_if(pairs_, [&](const Pair& p) {
    if (p.first != id && p.second != id) return false;
    if (notify && p.trigger && p.entered)
      exits_.push_back({p.a, p.b, bodyObjectOf(*p.a), bodyObjectOf(*p.b)});
    return true;
  });
  // Parked pairs are solid: they end without a word.
  std::erase_if(parked_, [&](const Pair& p) { return p.first == id || p.second == id; });
}

void ContactTracker::sendExits() {
  while (!exits_.empty()) {
    std::vector<Exit> batch;
    batch.swap(exits_);
    for (const Exit& e : batch) {
      send(*e.a, e.bodyObjectA, *e.b, kExit);
      send(*e.b, e.bodyObjectB, *e.a, kExit);
    }
  }
}

void ContactTracker::clear() {
  pairs_.clear();
  parked_.clear();
  exits_.clear();
}

void ContactTracker::send(Collider& self, GameObject* bodyObject, Collider& other, Hook hook,
                          const CollisionContact* contact) {
  GameObject& own = self.gameObject();
  sendTo(own, other, hook, contact);
  if (bodyObject && bodyObject != &own) sendTo(*bodyObject, other, hook, contact);
}

void ContactTracker::sendTo(GameObject& object, Collider& other, Hook hook,
                            const CollisionContact* contact) {
  World* world = object.world();
  if (!world) return;
  static constexpr std::uint32_t kBits[] = {kHookTriggerEnter, kHookTriggerStay, kHookTriggerExit,
                                            kHookCollisionEnter};
  static constexpr const char* kNames[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit",
                                           "onCollisionEnter"};
  const auto& components = object.components();
  // Components added by these hooks take part from the next step.
  const std::size_t count = components.size();
  for (std::size_t i = 0; i < count && i < components.size(); ++i) {
    Component& c = *components[i];
    const std::uint32_t wanted =
        hook == kCollision && contact ? kBits[hook] | kHookCollisionContact : kBits[hook];
    if (!(c.hooks() & wanted) || !c.isActiveAndEnabled() || !object.activeInHierarchy()) continue;
    world->guarded(c, kNames[hook], [&] {
      switch (hook) {
        case kEnter:
          c.onTriggerEnter(other);
          break;
        case kStay:
          c.onTriggerStay(other);
          break;
        case kExit:
          c.onTriggerExit(other);
          break;
        case kCollision:
          if (c.hooks() & kHookCollisionEnter) c.onCollisionEnter(other);
          if (contact && (c.hooks() & kHookCollisionContact) && c.isActiveAndEnabled())
            c.onCollisionContact(*contact);
          break;
      }
    });
  }
}

}  // namespace curbside
