// Following the transforms that colliders hang from: each one on a watched collider's chain is
// watched, and a change to it stops the watch of every collider below, so a step reads only the
// colliders something has touched.
#include <algorithm>

#include "engine/physics/physics_world.h"

namespace curbside {

void PhysicsWorld::transformChanged(Transform& t) {
  changedTransforms_.push_back(&t);
}

void PhysicsWorld::transformGone(Transform& t) {
  forgetChange(t);
  const Watched last = watched_.back();
  last.transform->watchSlot = t.watchSlot;
  watched_[t.watchSlot] = last;
  watched_.pop_back();
}

bool PhysicsWorld::watchChain(Transform& from) {
  for (Transform* t = &from; t; t = t->parent()) {
    if (t->watchedBy() == this) continue;
    if (!t->watch(*this)) return false;
    Rigidbody* body = nullptr;
    for (Rigidbody* b : t->gameObject().getComponents<Rigidbody>()) {
      if (b->world_ == this) body = b;
    }
    t->watchSlot = watched_.size();
    watched_.push_back({t, body, t->lossyScale()});
  }
  return true;
}

void PhysicsWorld::noteBody(Rigidbody& b, bool present) {
  Transform& t = b.transform();
  if (t.watchedBy() != this) return;
  Watched& w = watched_[t.watchSlot];
  if (present) {
    w.body = &b;
  } else if (w.body == &b) {
    w.body = nullptr;
  }
}

void PhysicsWorld::takeChanges() {
  std::vector<Transform*> below;
  for (Transform* changed : changedTransforms_) {
    changed->clearChangeMark();
    // A body's own moves move no collider below it: its parts keep their places on it. Its
    // scale (and so a new parent's) still sizes them, and a body below it would follow it.
    const Watched& w = watched_[changed->watchSlot];
    if (w.body) w.body->chainWatched_ = false;
    if (w.body && !nestedBodies_ && sameBits(changed->lossyScale(), w.scale)) continue;
    // Only watched transforms lead to watched colliders: a chain is watched up to its root.
    below.assign(1, changed);
    while (!below.empty()) {
      Transform* t = below.back();
      below.pop_back();
      Watched& seen = watched_[t->watchSlot];
      if (seen.body) seen.scale = t->lossyScale();
      for (const auto& component : t->gameObject().components()) {
        if (auto* c = dynamic_cast<Collider*>(component.get())) {
          if (c->world_ == this) colliders_[c->slot_].watched = false;
        } else if (auto* b = dynamic_cast<Rigidbody*>(component.get())) {
          if (b->world_ == this) b->chainWatched_ = false;
        }
      }
      for (Transform* child : t->children())
        if (child->watchedBy() == this) below.push_back(child);
    }
  }
  changedTransforms_.clear();
}

void PhysicsWorld::forgetChange(Transform& t) {
  if (!t.changeMarked()) return;
  t.clearChangeMark();
  auto it = std::find(changedTransforms_.rbegin(), changedTransforms_.rend(), &t);
  if (it != changedTransforms_.rend()) changedTransforms_.erase(std::next(it).base());
}

void PhysicsWorld::unwatchAll() {
  for (const Watched& w : watched_) w.transform->unwatch();
  watched_.clear();
  changedTransforms_.clear();
}

}  // namespace curbside
