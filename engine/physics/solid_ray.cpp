// Ray casts that see only solid surfaces, for wheels and cameras.
#include "engine/physics/solid_ray.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace curbside::physics_detail {
namespace {

// Where a segment enters a box, by slabs in the box's own axes; false when it misses or starts
// inside (as Bullet's own ray tests do).
bool enterBox(const btTransform& pose, const btBoxShape& box, const btVector3& from,
              const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btVector3 start = pose.invXform(from);
  const btVector3 step = pose.invXform(to) - start;
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(step[i]) < btScalar(1e-12)) {
      if (start[i] < -half[i] || start[i] > half[i]) return false;
      continue;
    }
    btScalar near = (-half[i] - start[i]) / step[i];
    btScalar far = (half[i] - start[i]) / step[i];
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      axis = i;
      side = step[i] > 0 ? -1 : 1;
    }
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  if (axis < 0) return false;
  btVector3 local(0, 0, 0);
  local[axis] = side;
  normal = pose.getBasis() * local;
  fraction = enter;
  return true;
}

// The nearest box a segment enters so far: its object, and its part of a compound or -1.
struct BoxHit {
  btScalar fraction = 2;
  btVector3 normal{0, 0, 1};
  const btCollisionObject* object = nullptr;
  int child = -1;
};

// Boxes, and compounds made of boxes only (a body whose box sits off its centre of mass), are
// met exactly: Bullet's general ray test drifts by centimetres on a box as large as a level's
// ground, and costs a convex cast on each part. False for any other shape, left to that test.
bool meetBoxes(const btCollisionObject& object, const btVector3& from, const btVector3& to,
               BoxHit& best) {
  const btCollisionShape* shape = object.getCollisionShape();
  const btTransform& pose = object.getWorldTransform();
  btScalar fraction = 0;
  btVector3 normal;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    if (enterBox(pose, *static_cast<const btBoxShape*>(shape), from, to, fraction, normal) &&
        fraction < best.fraction)
      best = {fraction, normal, &object, -1};
    return true;
  }
  if (!shape->isCompound()) return false;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  const int parts = compound->getNumChildShapes();
  for (int k = 0; k < parts; ++k) {
    if (compound->getChildShape(k)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  }
  for (int k = 0; k < parts; ++k) {
    const auto* box = static_cast<const btBoxShape*>(compound->getChildShape(k));
    if (enterBox(pose * compound->getChildTransform(k), *box, from, to, fraction, normal) &&
        fraction < best.fraction)
      best = {fraction, normal, &object, k};
  }
  return true;
}

class SolidHit : public btCollisionWorld::ClosestRayResultCallback {
 public:
  SolidHit(const btVector3& from, const btVector3& to, const SolidRay& ray)
      : ClosestRayResultCallback(from, to), ray_(ray) {}

  // Boxes found exactly, nearest first (meetBoxes): a drifting hit on the ground would set the
  // springs shaking.
  mutable BoxHit box;
  // The compound part of the nearest general hit, or -1.
  int child = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (ray_.passes(*object)) return false;
    return !meetBoxes(*object, m_rayFromWorld, m_rayToWorld, box);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    // Bullet only reports hits nearer than the best so far; a compound names its part as the
    // "triangle" index.
    child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
  }

 private:
  const SolidRay& ray_;
};

// Whether a segment meets an axis-aligned box or starts inside it: the cheap test before a shape's
// own.
bool meetsBounds(const btVector3& from, const btVector3& to, const btVector3& low,
                 const btVector3& high) {
  btScalar enter = 0, leave = 1;
  const btVector3 step = to - from;
  for (int i = 0; i < 3; ++i) {
    if (btFabs(step[i]) < btScalar(1e-12)) {
      if (from[i] < low[i] || from[i] > high[i]) return false;
      continue;
    }
    btScalar near = (low[i] - from[i]) / step[i];
    btScalar far = (high[i] - from[i]) / step[i];
    if (near > far) std::swap(near, far);
    enter = std::max(enter, near);
    leave = std::min(leave, far);
    if (enter > leave) return false;
  }
  return true;
}

// The objects whose bounds meet some of the segments, each with the segments it may meet
// (bit i for segment i), in the order Bullet's own box query would give them.
class Candidates {
 public:
  Candidates(const SolidRay& ray, const SolidRay::Segment* segments, int count)
      : ray_(ray), segments_(segments), count_(count) {}

  struct Found {
    const btCollisionObject* object;
    unsigned segments;
  };
  int size() const { return static_cast<int>(held_ + more_.size()); }
  const Found& operator[](int k) const { return k < held_ ? first_[k] : more_[k - held_]; }

  // Both trees of the broadphase, dynamic then fixed, walked here rather than through aabbTest:
  // no stack or callback to set up, and each leaf is checked against each segment at once.
  void collect(const btDbvtBroadphase& broadphase, const btVector3& low, const btVector3& high) {
    const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
    for (const btDbvt& set : broadphase.m_sets)
      if (set.m_root) walk(*set.m_root, bounds);
  }

 private:
  void walk(const btDbvtNode& node, const btDbvtVolume& bounds) {
    if (!Intersect(node.volume, bounds)) return;
    if (node.isinternal()) {
      // Bullet's walk pops the second child first.
      walk(*node.childs[1], bounds);
      walk(*node.childs[0], bounds);
      return;
    }
    const auto* proxy = static_cast<const btBroadphaseProxy*>(node.data);
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (ray_.passes(*object)) return;
    // A little slack on the bounds, so rounding never drops a box the exact test would meet.
    const btVector3 slack(btScalar(0.01), btScalar(0.01), btScalar(0.01));
    const btVector3 low = proxy->m_aabbMin - slack, high = proxy->m_aabbMax + slack;
    unsigned mask = 0;
    for (int i = 0; i < count_; ++i) {
      const SolidRay::Segment& s = segments_[i];
      if ((s.to - s.from).length2() < btScalar(1e-12)) continue;
      if (meetsBounds(s.from, s.to, low, high)) mask |= 1u << i;
    }
    if (!mask) return;
    if (held_ < kHeld)
      first_[held_++] = {object, mask};
    else
      more_.push_back({object, mask});
  }

  static constexpr int kHeld = 32;
  const SolidRay& ray_;
  const SolidRay::Segment* segments_;
  int count_;
  Found first_[kHeld];
  int held_ = 0;
  std::vector<Found> more_;
};

// The nearest general hit of one segment on one object's shape, and the compound part it hit.
class NearestOnShape : public btCollisionWorld::ClosestRayResultCallback {
 public:
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int child = -1;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
  }
};

}  // namespace

bool SolidRay::passes(const btCollisionObject& object) const {
  if (!object.hasContactResponse() || &object == ignored) return true;
  // Every part of one rigid body carries the body's serial in user index 2.
  const int serial = ignored ? ignored->getUserIndex2() : 0;
  if (serial > 0 && object.getUserIndex2() == serial) return true;
  if (skipDynamic) {
    const btRigidBody* body = btRigidBody::upcast(&object);
    if (body && body->getInvMass() > 0) return true;
  }
  return false;
}

void SolidRay::castAll(const btDbvtBroadphase& broadphase, Segment* segments, int count) const {
  if (count <= 0) return;
  // Candidates mark the segments they may meet in one word.
  constexpr int kMost = 32;
  if (count > kMost) {
    castAll(broadphase, segments, kMost);
    castAll(broadphase, segments + kMost, count - kMost);
    return;
  }
  btVector3 low = segments[0].from, high = segments[0].from;
  for (int i = 0; i < count; ++i) {
    Segment& s = segments[i];
    s.hit = false;
    low.setMin(s.from), low.setMin(s.to);
    high.setMax(s.from), high.setMax(s.to);
  }
  Candidates candidates(*this, segments, count);
  candidates.collect(broadphase, low, high);
  for (int i = 0; i < count; ++i) {
    Segment& s = segments[i];
    if ((s.to - s.from).length2() < btScalar(1e-12)) continue;
    // As cast(): boxes exactly, nearest first, the rest by Bullet's own test.
    BoxHit box;
    NearestOnShape general(s.from, s.to);
    btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
    fromPose.setOrigin(s.from);
    toPose.setOrigin(s.to);
    for (int k = 0; k < candidates.size(); ++k) {
      if (!(candidates[k].segments & (1u << i))) continue;
      const btCollisionObject& object = *candidates[k].object;
      if (meetBoxes(object, s.from, s.to, box)) continue;
      const btCollisionShape* shape = object.getCollisionShape();
      const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
      if (proxy && !meetsBounds(s.from, s.to, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
      btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(&object),
                                      shape, object.getWorldTransform(), general);
    }
    if (box.fraction <= 1 && (!general.hasHit() || box.fraction <= general.m_closestHitFraction)) {
      s.hit = true;
      s.fraction = box.fraction;
      s.point = s.from.lerp(s.to, box.fraction);
      s.normal = box.normal;
      s.object = box.object;
      s.child = box.child;
    } else if (general.hasHit()) {
      s.hit = true;
      s.fraction = general.m_closestHitFraction;
      s.point = general.m_hitPointWorld;
      s.normal = general.m_hitNormalWorld.normalized();
      s.object = general.m_collisionObject;
      s.child = general.child;
    }
  }
}

bool SolidRay::cast(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btVector3& point, btVector3& normal, btScalar& fraction,
                    const btCollisionObject** object, int* child) const {
  if ((to - from).length2() < btScalar(1e-12)) return false;
  SolidHit hit(from, to, *this);
  world.rayTest(from, to, hit);
  if (hit.box.fraction <= 1 && (!hit.hasHit() || hit.box.fraction <= hit.m_closestHitFraction)) {
    fraction = hit.box.fraction;
    point = from.lerp(to, fraction);
    normal = hit.box.normal;
    if (object) *object = hit.box.object;
    if (child) *child = hit.box.child;
    return true;
  }
  if (!hit.hasHit()) return false;
  point = hit.m_hitPointWorld;
  normal = hit.m_hitNormalWorld.normalized();
  fraction = hit.m_closestHitFraction;
  if (object) *object = hit.m_collisionObject;
  if (child) *child = hit.child;
  return true;
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
  btVector3 point, normal;
  btScalar fraction = 0;
  if (!ray_.cast(world_, from, to, point, normal, fraction)) return nullptr;
  result.m_hitPointInWorld = point;
  result.m_hitNormalInWorld = normal;
  result.m_distFraction = fraction;
  // Bullet only asks whether something was hit; the wheel then pushes on its fixed body.
  return this;
}

}  // namespace curbside::physics_detail
