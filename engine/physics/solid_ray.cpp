// Ray casts that see only solid surfaces, for wheels and cameras.
#include "engine/physics/solid_ray.h"

#include <algorithm>
#include <utility>

namespace curbside::physics_detail {
namespace {

// Where a segment enters a box, by slabs in the box's own axes; false when it misses or starts
// inside (as Bullet's own ray tests do).
bool enterBox(const btCollisionObject& object, const btBoxShape& box, const btVector3& from,
              const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btTransform& pose = object.getWorldTransform();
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

class SolidHit : public btCollisionWorld::ClosestRayResultCallback {
 public:
  SolidHit(const btVector3& from, const btVector3& to, const SolidRay& ray)
      : ClosestRayResultCallback(from, to), ray_(ray) {}

  // Boxes found exactly, nearest first; Bullet's general ray test drifts by centimetres on a
  // box as large as a level's ground, which would set the springs shaking.
  mutable btScalar boxFraction = 2;
  mutable btVector3 boxNormal;
  mutable const btCollisionObject* boxObject = nullptr;
  // The compound part of the nearest general hit, or -1.
  int child = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (ray_.passes(*object)) return false;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    btScalar fraction = 0;
    btVector3 normal;
    if (enterBox(*object, *static_cast<const btBoxShape*>(shape), m_rayFromWorld, m_rayToWorld,
                 fraction, normal) &&
        fraction < boxFraction) {
      boxFraction = fraction;
      boxNormal = normal;
      boxObject = object;
    }
    return false;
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

// The objects whose bounds meet a box, less those the ray passes through.
class Candidates : public btBroadphaseAabbCallback {
 public:
  explicit Candidates(const SolidRay& ray) : ray_(ray) {}
  btAlignedObjectArray<const btCollisionObject*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!ray_.passes(*object)) found.push_back(object);
    return true;
  }

 private:
  const SolidRay& ray_;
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

void SolidRay::castAll(const btCollisionWorld& world, Segment* segments, int count) const {
  if (count <= 0) return;
  btVector3 low = segments[0].from, high = segments[0].from;
  for (int i = 0; i < count; ++i) {
    Segment& s = segments[i];
    s.hit = false;
    low.setMin(s.from), low.setMin(s.to);
    high.setMax(s.from), high.setMax(s.to);
  }
  Candidates candidates(*this);
  const_cast<btCollisionWorld&>(world).getBroadphase()->aabbTest(low, high, candidates);
  for (int i = 0; i < count; ++i) {
    Segment& s = segments[i];
    if ((s.to - s.from).length2() < btScalar(1e-12)) continue;
    // As cast(): boxes exactly, nearest first, the rest by Bullet's own test.
    btScalar boxFraction = 2;
    btVector3 boxNormal(0, 0, 1);
    const btCollisionObject* boxObject = nullptr;
    NearestOnShape general(s.from, s.to);
    btTransform fromPose = btTransform::getIdentity(), toPose = btTransform::getIdentity();
    fromPose.setOrigin(s.from);
    toPose.setOrigin(s.to);
    for (int k = 0; k < candidates.found.size(); ++k) {
      const btCollisionObject& object = *candidates.found[k];
      const btCollisionShape* shape = object.getCollisionShape();
      if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btScalar fraction = 0;
        btVector3 normal;
        if (enterBox(object, *static_cast<const btBoxShape*>(shape), s.from, s.to, fraction,
                     normal) &&
            fraction < boxFraction) {
          boxFraction = fraction;
          boxNormal = normal;
          boxObject = &object;
        }
        continue;
      }
      const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
      if (proxy && !meetsBounds(s.from, s.to, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
      btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(&object),
                                      shape, object.getWorldTransform(), general);
    }
    if (boxFraction <= 1 && (!general.hasHit() || boxFraction <= general.m_closestHitFraction)) {
      s.hit = true;
      s.fraction = boxFraction;
      s.point = s.from.lerp(s.to, boxFraction);
      s.normal = boxNormal;
      s.object = boxObject;
      s.child = -1;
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
  if (hit.boxFraction <= 1 && (!hit.hasHit() || hit.boxFraction <= hit.m_closestHitFraction)) {
    fraction = hit.boxFraction;
    point = from.lerp(to, fraction);
    normal = hit.boxNormal;
    if (object) *object = hit.boxObject;
    if (child) *child = -1;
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
