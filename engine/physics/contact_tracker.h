// ContactTracker: the overlapping and touching collider pairs from one collision pass to the
// next, and the trigger and collision hooks their changes send.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vector.h"
#include "engine/scene/object.h"

class btDispatcher;
class btPersistentManifold;

namespace curbside {
namespace physics_detail {
struct TriggerOverlap;
}

class Collider;
class GameObject;
struct CollisionContact;

class ContactTracker {
 public:
  // Reads the touching pairs of the dynamics world and the overlaps the trigger pass keeps, then
  // sends the hooks: exits, enters, then stays.
  void dispatch(btDispatcher& solids, const std::vector<physics_detail::TriggerOverlap>& triggers);
  // After each substep: keeps the hardest push each touching pair got, since a blow is often
  // over before the step's last substep and the solver's last figure is only the resting load.
  void notePeaks(btDispatcher& solids);
  // Drops every pair of a collider; with notify, its trigger pairs queue an exit.
  void endPairsOf(const Collider& collider, bool notify);
  // Sends the queued exits; hooks may queue more, which go out in the same call.
  void sendExits();
  void clear();
  // A body set aside at rest was taken back: its parked pairs return at the next dispatch.
  void bodyWoke() { unparkDue_ = true; }

  std::size_t pairCount() const { return pairs_.size() + parked_.size(); }

 private:
  enum Hook { kEnter, kStay, kExit, kCollision };
  struct Pair {
    ObjectId first = 0, second = 0;  // collider ids, lower first
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    bool entered = false;  // its enter went out
    // Solid pairs: the contact, with the normal pointing from b towards a.
    float impulse = 0;
    Vector3 point, normal;
    bool operator<(const Pair& o) const {
      return first != o.first ? first < o.first : second < o.second;
    }
  };
  // An exit keeps the objects that carried the bodies when the pair ended.
  struct Exit {
    Collider* a;
    Collider* b;
    GameObject* bodyObjectA;
    GameObject* bodyObjectB;
  };

  Pair* find(ObjectId first, ObjectId second);
  static bool isDynamic(const Collider& collider);
  static bool atRest(const Collider& collider);
  static bool setAside(const Collider& collider);
  void unpark();
  void collect(btDispatcher& solids);
  void collect(const std::vector<physics_detail::TriggerOverlap>& triggers);
  static void send(Collider& self, GameObject* bodyObject, Collider& other, Hook hook,
                   const CollisionContact* contact = nullptr);
  static void sendTo(GameObject& object, Collider& other, Hook hook,
                     const CollisionContact* contact);

  std::vector<Pair> pairs_;  // sorted
  std::vector<Pair> current_;
  std::vector<Pair> resting_;
  // Touching pairs whose sides are all static or set aside at rest, entered: nothing about them
  // changes until a body wakes, so each dispatch leaves them alone (sorted).
  std::vector<Pair> parked_;
  std::vector<Pair> parking_;
  bool unparkDue_ = false;
  std::vector<Exit> exits_;
  std::vector<std::pair<ObjectId, ObjectId>> events_;
  struct Peak {
    const btPersistentManifold* manifold;
    float impulse;
  };
  const Peak* findPeak(const btPersistentManifold* m) const;
  std::vector<Peak> peaks_;  // by manifold, cleared by each dispatch
};

}  // namespace curbside
