// Trees of the trigger world's bounds, one for each group, and no pairs.
#include "engine/physics/trigger_broadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <bit>

namespace curbside::physics_detail {
namespace {

// A proxy goes in the tree of its group's lowest set bit: group 12 (binary 1100) goes in tree 2.
// Group 0, or a lowest bit at or past kTrees, falls back to tree 0. near() picks trees by mask
// bit, so it finds a proxy by this one bit and not by the group's others.
int treeOf(int group) {
  const auto bits = static_cast<unsigned>(group);
  const int tree = bits == 0 ? 0 : std::countr_zero(bits);
  return tree < TriggerBroadphase::kTrees ? tree : 0;
}

// Appends each leaf's proxy without clearing the list first; near() empties it before the walk.
struct Gather : btDbvt::ICollide {
  explicit Gather(std::vector<const btBroadphaseProxy*>& out) : out(out) {}
  using btDbvt::ICollide::Process;
  void Process(const btDbvtNode* leaf) override {
    out.push_back(static_cast<const btBroadphaseProxy*>(leaf->data));
  }
  std::vector<const btBroadphaseProxy*>& out;
};

// Hands each leaf met to a box query's callback; a ray's callback is one too.
struct ToCallback : btDbvt::ICollide {
  explicit ToCallback(btBroadphaseAabbCallback& callback) : callback(callback) {}
  using btDbvt::ICollide::Process;
  void Process(const btDbvtNode* leaf) override {
    callback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
  }
  btBroadphaseAabbCallback& callback;
};

}  // namespace

// The leaves point at their proxies, so they leave the trees while the proxies still exist.
TriggerBroadphase::~TriggerBroadphase() {
  for (const auto& proxy : proxies_) trees_[proxy->tree].remove(proxy->leaf);
}

btBroadphaseProxy* TriggerBroadphase::createProxy(const btVector3& low, const btVector3& high, int,
                                                  void* object, int group, int mask,
                                                  btDispatcher*) {
  auto proxy = std::make_unique<Proxy>();
  proxy->m_clientObject = object;
  proxy->m_collisionFilterGroup = group;
  proxy->m_collisionFilterMask = mask;
  proxy->m_aabbMin = low;
  proxy->m_aabbMax = high;
  proxy->m_uniqueId = ++nextId_;
  proxy->tree = treeOf(group);
  proxy->slot = proxies_.size();
  // The leaf keeps a bare pointer to the proxy. The proxy sits on the heap, so that pointer and
  // the handle returned stay good when proxies_ grows or is reordered.
  proxy->leaf = trees_[proxy->tree].insert(btDbvtVolume::FromMM(low, high), proxy.get());
  proxy->leafVolume = proxy->leaf->volume;
  changed(*proxy);
  proxies_.push_back(std::move(proxy));
  return proxies_.back().get();
}

void TriggerBroadphase::destroyProxy(btBroadphaseProxy* handle, btDispatcher*) {
  auto* proxy = static_cast<Proxy*>(handle);
  trees_[proxy->tree].remove(proxy->leaf);
  changed(*proxy);
  const std::size_t slot = proxy->slot;
  // The last proxy takes the freed slot, so nothing else shifts; its own slot must follow, or its
  // later removal would take out the wrong entry. The handle is dead after the pop.
  std::swap(proxies_[slot], proxies_.back());
  proxies_[slot]->slot = slot;
  proxies_.pop_back();
}

// Keeps two boxes: the exact one in the proxy, and a looser one in the tree that is replaced only
// when the exact one leaves it. A jump clear of the old leaf gets a leaf with no padding.
void TriggerBroadphase::setAabb(btBroadphaseProxy* handle, const btVector3& low,
                                const btVector3& high, btDispatcher*) {
  auto* proxy = static_cast<Proxy*>(handle);
  ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(low, high);
  // Most moves stay inside the padded leaf: its copy answers without a walk to the tree.
  if (!proxy->leafVolume.Contain(bounds)) {
    btDbvt& tree = trees_[proxy->tree];
    if (Intersect(proxy->leafVolume, bounds)) {
      // Moving: the leaf grows by half the object's size the way it goes, as Bullet's own does.
      const btVector3 delta = low - proxy->m_aabbMin;
      // Half the old size, signed by the way each axis moved; an axis that did not move counts as
      // positive. A box 2 wide whose low x goes from 0 to 0.1 gets a leaf reaching 1 further in
      // +x, besides the margin on both sides.
      btVector3 ahead = (proxy->m_aabbMax - proxy->m_aabbMin) / 2;
      for (int i = 0; i < 3; ++i) {
        if (delta[i] < 0) ahead[i] = -ahead[i];
      }
      bounds.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
      bounds.SignedExpand(ahead);
    }
    tree.update(proxy->leaf, bounds);
    proxy->leafVolume = proxy->leaf->volume;
    changed(*proxy);
  }
  // Stored last, since the padding above is worked out from the previous box.
  proxy->m_aabbMin = low;
  proxy->m_aabbMax = high;
}

void TriggerBroadphase::place(btBroadphaseProxy* handle, const btCollisionObject& object) {
  auto* proxy = static_cast<Proxy*>(handle);
  const btCollisionShape* shape = object.getCollisionShape();
  const btTransform& pose = object.getWorldTransform();
  btVector3 low, high;
  if (shape->isCompound()) {
    // A body's shape does not change while it is in the world: its local box is read once.
    if (proxy->boundsOf != shape) {
      btTransform identity;
      identity.setIdentity();
      shape->getAabb(identity, low, high);
      proxy->localCentre = (low + high) * btScalar(0.5);
      proxy->localHalf = (high - low) * btScalar(0.5);
      proxy->boundsOf = shape;
    }
    // The box around a turned box: each world half-extent is the local halves weighted by the
    // absolute values of one row of the rotation. Halves (2, 0.5, 1) turned 90 degrees about y
    // become (1, 0.5, 2).
    const btMatrix3x3 turn = pose.getBasis().absolute();
    const btVector3 centre = pose(proxy->localCentre);
    const btVector3 extent = proxy->localHalf.dot3(turn[0], turn[1], turn[2]);
    low = centre - extent;
    high = centre + extent;
  } else {
    shape->getAabb(pose, low, high);
  }
  // Bullet's own slack, so shapes that just touch still reach the exact test.
  const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold,
                        gContactBreakingThreshold);
  setAabb(handle, low - slack, high + slack, nullptr);
}

void TriggerBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& low, btVector3& high) const {
  low = proxy->m_aabbMin;
  high = proxy->m_aabbMax;
}

// The walk borrows stack_, as the other queries do, so a callback must not start another query on
// this broadphase.
void TriggerBroadphase::rayTest(const btVector3& from, const btVector3& to,
                                btBroadphaseRayCallback& callback, const btVector3& low,
                                const btVector3& high) {
  ToCallback tester(callback);
  for (const btDbvt& tree : trees_) {
    if (!tree.m_root) continue;
    tree.rayTestInternal(tree.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                         callback.m_lambda_max, low, high, stack_, tester);
  }
}

// Tests the padded leaves, so the callback may also get proxies whose exact box lies outside the
// bounds asked for.
void TriggerBroadphase::aabbTest(const btVector3& low, const btVector3& high,
                                 btBroadphaseAabbCallback& callback) {
  ToCallback tester(callback);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
  for (const btDbvt& tree : trees_) tree.collideTVNoStackAlloc(tree.m_root, bounds, stack_, tester);
}

void TriggerBroadphase::getBroadphaseAabb(btVector3& low, btVector3& high) const {
  btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  bool any = false;
  for (const btDbvt& tree : trees_) {
    if (!tree.m_root) continue;
    // The first tree in use replaces the starting point at the origin rather than merging with it:
    // a lone leaf from 10 to 12 must not give 0 to 12. With no leaves at all, the result is that
    // point.
    if (any) {
      Merge(bounds, tree.m_root->volume, bounds);
    } else {
      bounds = tree.m_root->volume;
      any = true;
    }
  }
  low = bounds.Mins();
  high = bounds.Maxs();
}

// The proxies whose padded leaves meet this one's, from the trees its mask names. The proxy itself
// is among them if its mask names its own tree. The list belongs to the proxy: a later call for
// the same proxy may rewrite it, and destroying the proxy frees it.
const std::vector<const btBroadphaseProxy*>& TriggerBroadphase::near(btBroadphaseProxy* handle) {
  auto* proxy = static_cast<Proxy*>(handle);
  const int mask = proxy->m_collisionFilterMask;
  // Each kept list was gathered with the old leaf volume, so a new leaf makes them all stale, even
  // for trees that have not changed.
  if (proxy->nearLeafRevision != proxy->leafRevision) {
    proxy->nearRevisions.fill(0);
    proxy->nearLeafRevision = proxy->leafRevision;
  }
  bool same = true;
  for (int i = 0; i < kTrees; ++i) {
    const btDbvt& tree = trees_[i];
    // Mask 5 looks at trees 0 and 2; if only tree 2 has changed, the list from tree 0 is kept as
    // it was.
    if (!(mask & (1 << i)) || proxy->nearRevisions[i] == revisions_[i]) continue;
    same = false;
    proxy->near[i].clear();
    Gather gather(proxy->near[i]);
    tree.collideTVNoStackAlloc(tree.m_root, proxy->leafVolume, stack_, gather);
    proxy->nearRevisions[i] = revisions_[i];
  }
  // Joined again only when some tree was walked; otherwise the call costs just the comparisons
  // above.
  if (!same) {
    proxy->all.clear();
    for (int i = 0; i < kTrees; ++i) {
      if (mask & (1 << i))
        proxy->all.insert(proxy->all.end(), proxy->near[i].begin(), proxy->near[i].end());
    }
  }
  return proxy->all;
}

}  // namespace curbside::physics_detail
