// Box against box among the triggers: the separating axis test over the fifteen axes.
#include "engine/physics/box_overlap.h"

#include <cmath>

namespace curbside::physics_detail {

bool boxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b,
                  const btVector3& halfB, btVector3& normal, btScalar& depth) {
  const btMatrix3x3& ra = a.getBasis();
  const btMatrix3x3& rb = b.getBasis();
  // b's axes and centre in a's frame; near-parallel edges get a little slack so their cross
  // products, close to zero, never separate boxes that meet.
  constexpr btScalar kSlack = 1e-6f;
  btScalar r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = ra.getColumn(i).dot(rb.getColumn(j));
      absR[i][j] = std::fabs(r[i][j]) + kSlack;
    }
  }
  const btVector3 offset = b.getOrigin() - a.getOrigin();
  const btScalar t[3] = {offset.dot(ra.getColumn(0)), offset.dot(ra.getColumn(1)),
                         offset.dot(ra.getColumn(2))};
  btScalar shallowest = BT_LARGE_FLOAT;
  btVector3 axis(0, 1, 0);
  auto face = [&](btScalar distance, btScalar reach, const btVector3& along) {
    const btScalar overlap = reach - std::fabs(distance);
    if (overlap < 0) return false;
    if (overlap < shallowest) {
      shallowest = overlap;
      axis = distance > 0 ? -along : along;  // b lies along +distance: a is pushed back
    }
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    const btScalar reach =
        halfA[i] + halfB[0] * absR[i][0] + halfB[1] * absR[i][1] + halfB[2] * absR[i][2];
    if (!face(t[i], reach, ra.getColumn(i))) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar reach =
        halfA[0] * absR[0][j] + halfA[1] * absR[1][j] + halfA[2] * absR[2][j] + halfB[j];
    if (!face(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j], reach, rb.getColumn(j)))
      return false;
  }
  // Edge against edge: a's axis i crossed with b's axis j.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar reachA = halfA[i1] * absR[i2][j] + halfA[i2] * absR[i1][j];
      const btScalar reachB = halfB[j1] * absR[i][j2] + halfB[j2] * absR[i][j1];
      const btScalar distance = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(distance) > reachA + reachB) return false;
    }
  }
  normal = axis;
  depth = shallowest;
  return true;
}

}  // namespace curbside::physics_detail
