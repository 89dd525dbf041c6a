// The trigger world's broadphase: a tree of bounds for each collision group and no pairs. The
// trigger pass asks it for the objects near each awake one, looking only in the trees of the
// groups that object can pair with, so a body's proxy never walks past the level's solids.
#pragma once

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <array>
#include <memory>
#include <vector>

namespace curbside::physics_detail {

class TriggerBroadphase : public btBroadphaseInterface {
 public:
  static constexpr int kTrees = 8;  // one for each group bit

  TriggerBroadphase() { revisions_.fill(1); }
  TriggerBroadphase(const TriggerBroadphase&) = delete;
  TriggerBroadphase& operator=(const TriggerBroadphase&) = delete;
  ~TriggerBroadphase() override;

  btBroadphaseProxy* createProxy(const btVector3& low, const btVector3& high, int shapeType,
                                 void* object, int group, int mask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  // A moving object's leaf reaches ahead of it, so the tree changes every few steps, not every
  // step; the exact bounds stay on the handle.
  void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& low, btVector3& high) const override;
  // The object's bounds at its pose, with Bullet's contact slack, as updateSingleAabb gives them.
  void place(btBroadphaseProxy* handle, const btCollisionObject& object);
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& low, const btVector3& high) override;
  void aabbTest(const btVector3& low, const btVector3& high,
                btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher*) override {}
  btOverlappingPairCache* getOverlappingPairCache() override { return &noPairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &noPairs_; }
  void getBroadphaseAabb(btVector3& low, btVector3& high) const override;
  void printStats() override {}

  // Every handle whose leaf meets this one's, among the trees of the groups it pairs with (groups
  // are single bits here). What a tree gave is kept while neither this leaf nor that tree has
  // changed: most objects awake for a pass have only moved inside their padded leaves, and the
  // level's zones and walls never move.
  const std::vector<const btBroadphaseProxy*>& near(btBroadphaseProxy* handle);

 private:
  struct Proxy : btBroadphaseProxy {
    btDbvtNode* leaf = nullptr;
    btDbvtVolume leafVolume;  // a copy, read without a walk to the tree
    // A compound's box in its own frame, margin included, and the shape it is of.
    const btCollisionShape* boundsOf = nullptr;
    btVector3 localCentre, localHalf;
    int tree = 0;
    std::size_t slot = 0;
    // What near found in each tree, and the revisions it found it at (of this leaf, then of
    // each tree; 0 is never a tree's).
    std::array<std::vector<const btBroadphaseProxy*>, kTrees> near;
    std::vector<const btBroadphaseProxy*> all;
    unsigned leafRevision = 0, nearLeafRevision = 0;
    std::array<unsigned, kTrees> nearRevisions{};
  };
  void changed(Proxy& proxy) {
    ++proxy.leafRevision;
    ++revisions_[proxy.tree];
  }

  std::array<btDbvt, kTrees> trees_;
  std::array<unsigned, kTrees> revisions_;
  std::vector<std::unique_ptr<Proxy>> proxies_;
  int nextId_ = 0;
  btNullPairCache noPairs_;
  btAlignedObjectArray<const btDbvtNode*> stack_;
};

}  // namespace curbside::physics_detail
