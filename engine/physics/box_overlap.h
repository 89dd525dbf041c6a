// The trigger world's test for two boxes: whether they overlap, not where they touch. Bullet's
// box-box detector clips faces for up to four contact points the solver would want; a trigger
// pair only needs to know that the shapes meet, which the separating axis test answers alone.
#pragma once

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

namespace curbside::physics_detail {

// Whether two boxes, given by their centres' poses and half extents, share any point (touching
// counts). Where they do, `normal` (from b towards a) and `depth` give the shallowest face axis.
bool boxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b,
                  const btVector3& halfB, btVector3& normal, btScalar& depth);

class BoxOverlapAlgorithm : public btCollisionAlgorithm {
 public:
  BoxOverlapAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b);
  ~BoxOverlapAlgorithm() override;
  BoxOverlapAlgorithm(const BoxOverlapAlgorithm&) = delete;
  BoxOverlapAlgorithm& operator=(const BoxOverlapAlgorithm&) = delete;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
};

}  // namespace curbside::physics_detail
