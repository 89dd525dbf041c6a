// World: every live object, the hook lists the frame loop walks, the destruction queue,
// routines and delayed calls. One per Engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/detached_tree.h"
#include "engine/scene/game_object.h"
#include "engine/scene/routines.h"
#include "engine/scene/scene.h"

namespace curbside {

class Clock;
struct OperationInfo;

class World {
 public:
  explicit World(Clock& clock);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Objects made in code go to the active scene, or under the given parent.
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  // Deep copy of a template's tree; references inside the copy point into the copy. With
  // keepLocal the copy takes the template's local pose under the new parent, otherwise its
  // world pose. Awake and enable hooks of the copy run before this returns.
  GameObject& instantiate(const GameObject& original, Transform* parent = nullptr,
                          bool keepLocal = true);
  // Takes effect at the end of the frame, or after a delay of scaled time.
  void destroy(GameObject& object, float delay = 0);
  void destroy(Component& component, float delay = 0);
  void dontDestroyOnLoad(GameObject& object);

  // Finds search the active scene, then the kept-alive objects, in order; only active objects
  // match. find() also takes a path ("Canvas/Pause").
  GameObject* find(std::string_view nameOrPath) const;
  // Remembered until the tree changes (an object comes, goes, moves or turns on or off), so a
  // lookup each frame is cheap; a tag is part of an object before it goes live.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  // Visits every object of the loaded scenes depth first in order; return false to stop.
  void forEachObject(const std::function<bool(GameObject&)>& visit, bool includeInactive) const;

  Scene& activeScene() { return *activeScene_; }
  const Scene& activeScene() const { return *activeScene_; }
  Scene& keepAliveScene() { return keepAlive_; }

  // Frame loop steps.
  void runStarts();
  void runFixedUpdates();
  void runUpdates();
  void runLateUpdates();
  void runDelayedCalls();
  void runRoutines();
  void flushDestroyQueue();
  void runApplicationQuit();

  // Scene switching: everything not kept alive is destroyed now, then the new roots go live
  // in file order.
  void replaceScene(std::unique_ptr<Scene> scene, DetachedTree tree);
  // A deep copy of a tree, detached; references inside it point into the copy.
  static DetachedTree copyDetached(const GameObject& original);

  // Runs a hook, logging anything it throws with the object path and component type.
  template <class F>
  void guarded(Component& component, const char* hook, F&& call);
  static void logHookError(const Component& component, const char* hook, const char* what);

  // Used by Component and GameObject.
  void attach(GameObject& object, Component& component);
  void refreshActivation(GameObject& object);
  void refreshComponent(Component& component);
  RoutineHandle startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopRoutines(const Component& owner);
  void invoke(Component& owner, std::string_view operation, double delay, double interval);
  void cancelInvoke(const Component& owner, std::string_view operation);
  bool isInvoking(const Component& owner, std::string_view operation) const;
  void reparent(GameObject& object, Transform* newParent);
  // The order or the set of objects a walk visits has changed.
  void treeChanged() { ++treeVersion_; }
  // Changes whenever treeChanged() is called: a lookup that found nothing need not walk again
  // until it does.
  std::uint64_t treeVersion() const { return treeVersion_; }

  std::size_t objectCount() const { return objects_.size(); }
  Clock& clock() { return clock_; }

 private:
  // A routine and the nested routines it awaits; the innermost is at the back.
  struct RoutineEntry {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    std::vector<Routine::Handle> stack;
    double resumeAt = 0;
    std::int64_t suspendedFrame = 0;
    bool dead = false;
    bool running = false;
    void destroyFrames();
  };
  struct DelayedCall {
    Component* owner = nullptr;
    const OperationInfo* operation = nullptr;
    double dueTime = 0;
    double interval = -1;  // negative: once
    bool dead = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;  // set when only a component goes
    double dueTime = 0;
  };

  void adopt(DetachedTree tree, Scene* scene, Transform* parent);
  void registerHooks(Component& component);
  void dropRoutinesOfDestroyed();
  void destroyNow(GameObject& object);
  void markDestroying(GameObject& object);
  void runDestroyHooks(GameObject& object);
  void endComponent(Component& component);  // onDestroy, once
  void collectTree(GameObject& object, std::vector<GameObject*>& out);
  void resumeRoutine(RoutineEntry& entry);
  void dropDestroyedFromLists();
  template <class Call>
  void walkHooks(std::vector<Component*>& list, const char* hook, Call call);

  Clock& clock_;
  std::unordered_map<ObjectId, std::unique_ptr<GameObject>> objects_;
  std::unique_ptr<Scene> activeScenePtr_;
  Scene* activeScene_ = nullptr;
  Scene keepAlive_{"DontDestroyOnLoad", -1};

  std::vector<Component*> pendingStart_;
  std::vector<Component*> updateList_, lateUpdateList_, fixedUpdateList_;

  std::vector<ObjectId> destroyQueue_;
  std::vector<std::pair<ObjectId, ObjectId>> componentDestroyQueue_;  // object, component
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  std::vector<DelayedCall> delayedCalls_;
  std::uint64_t treeVersion_ = 0;
  struct TagHit {
    std::string tag;
    GameObject* found = nullptr;
    std::uint64_t version = 0;
  };
  mutable std::vector<TagHit> tagHits_;
};

template <class F>
void World::guarded(Component& component, const char* hook, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    logHookError(component, hook, e.what());
  } catch (...) {
    logHookError(component, hook, "unknown error");
  }
}

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  forEachObject(
      [&](GameObject& object) {
        for (auto& c : object.components()) {
          if (auto* t = dynamic_cast<T*>(c.get());
              t && !c->isDestroying() && (includeInactive || c->isActiveAndEnabled())) {
            found = t;
            return false;
          }
        }
        return true;
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> found;
  forEachObject(
      [&](GameObject& object) {
        for (auto& c : object.components()) {
          if (auto* t = dynamic_cast<T*>(c.get());
              t && !c->isDestroying() && (includeInactive || c->isActiveAndEnabled()))
            found.push_back(t);
        }
        return true;
      },
      includeInactive);
  return found;
}

}  // namespace curbside
