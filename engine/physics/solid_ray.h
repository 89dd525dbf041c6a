// The engine's precise ray cast, for wheels and cameras: the nearest solid surface, passing
// through triggers and through the body the ray belongs to, and exact on boxes.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

namespace curbside::physics_detail {

// A ray cast that finds the nearest solid surface, passing through triggers.
struct SolidRay {
  // The body whose own shapes the ray passes through (a vehicle's chassis), or null.
  const btCollisionObject* ignored = nullptr;
  // Also pass through every moving body: a camera should not dart in for passing traffic.
  bool skipDynamic = false;

  // The nearest hit between from and to; false when there is none. `object` and `child` name
  // what was hit (child: the part of a compound, or -1).
  bool cast(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
            btVector3& point, btVector3& normal, btScalar& fraction,
            const btCollisionObject** object = nullptr, int* child = nullptr) const;

  // One segment of castAll and what it met.
  struct Segment {
    btVector3 from, to;
    bool hit = false;
    btVector3 point, normal;
    btScalar fraction = 1;
    const btCollisionObject* object = nullptr;
    int child = -1;
  };
  // cast() on each of several segments close together (a fan of sensor rays, at most 32), from
  // one walk of the world's broadphase over their common bounds.
  void castAll(const btDbvtBroadphase& broadphase, Segment* segments, int count) const;

  // Whether the ray passes through the object without looking at its shape.
  bool passes(const btCollisionObject& object) const;
};

// Bullet's default vehicle raycaster only sees rigid bodies and stops at triggers; ours sees
// static colliders too and passes through triggers and the chassis.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(const btCollisionWorld& world, const btCollisionObject& chassis) : world_(world) {
    ray_.ignored = &chassis;
  }
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override;

 private:
  const btCollisionWorld& world_;
  SolidRay ray_;
};

}  // namespace curbside::physics_detail
