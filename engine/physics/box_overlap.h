// The trigger pass's test for two boxes: whether they overlap, not where they touch. Bullet's
// box-box detector clips faces for up to four contact points the solver would want; a trigger
// pair only needs to know that the shapes meet, which the separating axis test answers alone.
#pragma once

#include <btBulletCollisionCommon.h>

namespace curbside::physics_detail {

// Whether two boxes, given by their centres' poses and half extents, share any point (touching
// counts). Where they do, `normal` (from b towards a) and `depth` give the shallowest face axis.
bool boxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b,
                  const btVector3& halfB, btVector3& normal, btScalar& depth);

}  // namespace curbside::physics_detail
