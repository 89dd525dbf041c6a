// World: object lifetime, activation, the hook lists and destruction.
#include "engine/scene/world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// An empty scene is in place from the start, so createObject, reparent and the searches can use
// activeScene_ without testing for null. The unique pointer owns the scene and the plain one is
// used for access.
World::World(Clock& clock) : clock_(clock) {
  activeScenePtr_ = std::make_unique<Scene>("Untitled", -1);
  activeScene_ = activeScenePtr_.get();
}

World::~World() {
  // Teardown runs no hooks: quitting already ran onApplicationQuit, and nothing may outlive us.
  for (auto& entry : routines_) entry->destroyFrames();
  // Cleared only after every frame is gone, so the list and its entries still exist while the
  // locals of the routines are being destroyed.
  routines_.clear();
}

void World::logHookError(const Component& component, const char* hook, const char* what) {
  std::string where =
      component.attached() ? component.gameObject().path() : std::string("(detached)");
  Log::error("error in " + where + " (" + component.typeName() + ")." + hook + ": " + what);
}

GameObject& World::createObject(std::string name, Transform* parent) {
  // A single object goes through the same path as a loaded tree. The reference outlives the move
  // because adopt passes on ownership of the object without moving the object itself.
  DetachedTree tree;
  tree.add(std::move(name), nullptr);
  GameObject& object = *tree.roots.front();
  adopt(std::move(tree), parent ? nullptr : activeScene_, parent);
  return object;
}

// Works in three steps: all objects are taken into the world, then the roots are linked, and only
// then is activation worked out. Hooks run just in the last step, so an awake can already find
// every object of the tree.
void World::adopt(DetachedTree tree, Scene* scene, Transform* parent) {
  treeChanged();
  std::vector<GameObject*> roots = tree.roots;
  for (auto& owned : tree.objects) {
    GameObject& object = *owned;
    object.world_ = this;
    object.transform_.gameObject_ = &object;
    for (auto& c : object.components_) registerHooks(*c);
    objects_.emplace(object.id(), std::move(owned));
  }
  for (GameObject* root : roots) {
    if (parent) {
      root->transform_.parent_ = parent;
      parent->children_.push_back(&root->transform_);
    } else {
      root->scene_ = scene;
      // A root is listed either under a parent or in a scene; scene must not be null when parent
      // is.
      scene->roots_.push_back(root);
    }
  }
  for (GameObject* root : roots) refreshActivation(*root);
}

// Disabled components are listed too and passed over by walkHooks, so enabling one does not change
// its place in the order. A component may stand in several lists.
void World::registerHooks(Component& component) {
  if (component.hooks_ & kHookUpdate) updateList_.push_back(&component);
  if (component.hooks_ & kHookLateUpdate) lateUpdateList_.push_back(&component);
  if (component.hooks_ & kHookFixedUpdate) fixedUpdateList_.push_back(&component);
}

// For a component added to an object already in the world: on an active object its awake, and its
// onEnable if it is enabled, run before this returns.
void World::attach(GameObject& object, Component& component) {
  (void)object;
  registerHooks(component);
  refreshComponent(component);
}

// Puts each parent before its children. refreshActivation depends on that, as it reads the
// parent's new state when it reaches the child.
void World::collectTree(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (Transform* child : object.transform_.children_) collectTree(child->gameObject(), out);
}

void World::refreshActivation(GameObject& object) {
  treeChanged();
  // The tree is collected and all flags are set before any hook runs, so hooks see a consistent
  // hierarchy even if they change it afterwards.
  std::vector<GameObject*> tree;
  collectTree(object, tree);
  std::vector<GameObject*> changed;
  for (GameObject* o : tree) {
    Transform* parent = o->transform_.parent_;
    // A root counts as having an active parent only while it belongs to a scene.
    bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : o->scene_ != nullptr;
    bool active = o->activeSelf_ && parentActive && !o->destroyed_;
    if (active != o->activeInHierarchy_) {
      o->activeInHierarchy_ = active;
      changed.push_back(o);
    }
  }
  // Hooks may change activation again; each component is brought to the state of that moment.
  for (GameObject* o : changed) {
    if (!o->activeInHierarchy_) {
      // Routines end when the object goes inactive, before its components get onDisable.
      for (auto& c : o->components_) stopRoutines(*c);
    }
    // Goes by index and reads the size again each time, as a hook may add components and make the
    // vector move its storage.
    for (std::size_t i = 0; i < o->components_.size(); ++i) refreshComponent(*o->components_[i]);
  }
}

// Brings one component to the state its object and its own switch ask for. The order is awake,
// then onEnable, with start left to runStarts. Calling it again without a change does nothing.
void World::refreshComponent(Component& c) {
  GameObject& object = *c.gameObject_;
  if (c.destroying_) return;
  // Only the object has to be active: a disabled component gets its awake too. The flag is set
  // before the call, so a hook that leads back here does not run awake twice.
  if (object.activeInHierarchy_ && !c.awoken_) {
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
  }
  // Worked out after awake, which may have disabled or destroyed the component or switched off its
  // object.
  bool wanted = object.activeInHierarchy_ && c.isEnabled() && !c.destroying_;
  if (wanted && !c.enabledInHierarchy_) {
    c.setEnabledInHierarchy(true);
    // A component switched off and on again before its start is queued once.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(&c);
    }
    guarded(c, "onEnable", [&] { c.onEnable(); });
  } else if (!wanted && c.enabledInHierarchy_) {
    c.setEnabledInHierarchy(false);
    guarded(c, "onDisable", [&] { c.onDisable(); });
  }
}

void World::reparent(GameObject& object, Transform* newParent) {
  treeChanged();
  Transform& t = object.transform_;
  if (t.parent_) {
    std::erase(t.parent_->children_, &t);
  } else if (object.scene_) {
    std::erase(object.scene_->roots_, &object);
  }
  // Read before parent_ changes, so an object that becomes a root stays in the scene it was in.
  Scene* formerScene = object.scene();
  t.parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(&t);
    // Only roots carry a scene pointer; below a parent it must be empty, or the object would later
    // be taken for one of the scene's roots.
    object.scene_ = nullptr;
  } else {
    object.scene_ = formerScene ? formerScene : activeScene_;
    object.scene_->roots_.push_back(&object);
  }
  // The new parent may be active where the old one was not, so enable and disable hooks can run
  // before this returns.
  refreshActivation(object);
}

// Moves the whole tree the object is in: asking for a child keeps its root and all its siblings as
// well. replaceScene destroys only the active scene's roots, so those moved here survive it.
void World::dontDestroyOnLoad(GameObject& object) {
  GameObject& root = object.transform_.root().gameObject();
  if (root.scene_ == &keepAlive_) return;
  treeChanged();
  if (root.scene_) std::erase(root.scene_->roots_, &root);
  root.scene_ = &keepAlive_;
  keepAlive_.roots_.push_back(&root);
}

// ---- finding ----

void World::forEachObject(const std::function<bool(GameObject&)>& visit,
                          bool includeInactive) const {
  std::function<bool(GameObject&)> walk = [&](GameObject& o) {
    // Returning true means carry on, so a skipped object does not end the search. Its children are
    // skipped with it; below an inactive object nothing is active anyway.
    if (o.destroying_ || (!includeInactive && !o.activeInHierarchy_)) return true;
    if (!visit(o)) return false;
    // Goes by index, so that a visit that adds children leaves no invalid iterator behind.
    for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) {
      if (!walk(o.transform_.children_[i]->gameObject())) return false;
    }
    return true;
  };
  // The active scene is walked first, so its objects win over kept ones in searches that stop at
  // the first match.
  for (const Scene* scene : {static_cast<const Scene*>(activeScene_), &keepAlive_}) {
    for (std::size_t i = 0; i < scene->roots_.size(); ++i) {
      if (!walk(*scene->roots_[i])) return;
    }
  }
}

GameObject* World::find(std::string_view nameOrPath) const {
  // With a slash the search starts at a root: "/Hud/Panel" loses its first slash, "Hud" must be a
  // root and "Panel" is looked up below it. "/Hud" matches only a root, while plain "Hud" matches
  // an active object at any depth.
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view rest = nameOrPath;
    if (rest.front() == '/') rest.remove_prefix(1);
    std::size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    for (const Scene* scene : {static_cast<const Scene*>(activeScene_), &keepAlive_}) {
      for (GameObject* root : scene->roots_) {
        if (root->name != rootName || root->destroying_) continue;
        Transform* t = slash == std::string_view::npos
                           ? &root->transform_
                           : root->transform_.find(rest.substr(slash + 1));
        // If the path fails under this root or ends at an inactive object, the next root of the
        // same name is tried.
        if (t && t->gameObject().activeInHierarchy_ && !t->gameObject().destroying_)
          return &t->gameObject();
      }
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  forEachObject(
      [&](GameObject& o) {
        if (o.name != nameOrPath) return true;
        found = &o;
        return false;
      },
      false);
  return found;
}

GameObject* World::findWithTag(std::string_view tag) const {
  // An entry holds only for the tree version it was found in. A search without result is
  // remembered too, as a null, so asking again for a missing tag costs no walk.
  for (const TagHit& hit : tagHits_)
    if (hit.version == treeVersion_ && hit.tag == tag) return hit.found;
  GameObject* found = nullptr;
  forEachObject(
      [&](GameObject& o) {
        if (o.tag != tag) return true;
        found = &o;
        return false;
      },
      false);
  // Only a few tags are looked up each frame; stale entries are taken over first.
  auto slot = std::find_if(tagHits_.begin(), tagHits_.end(),
                           [&](const TagHit& h) { return h.version != treeVersion_; });
  // The cache grows only when all its entries are current, so its size follows the number of
  // different tags asked for within one tree version.
  if (slot == tagHits_.end()) slot = tagHits_.insert(tagHits_.end(), TagHit{});
  slot->tag = tag;
  slot->found = found;
  slot->version = treeVersion_;
  return found;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  forEachObject(
      [&](GameObject& o) {
        if (o.tag == tag) found.push_back(&o);
        return true;
      },
      false);
  return found;
}

// ---- hooks ----

void World::runStarts() {
  // Components enabled by a start hook start in the same pass, still before any update.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component& c = *pendingStart_[i];
    // Cleared even when the component is passed over below, so one that was disabled before its
    // start can be queued again at its next onEnable.
    c.startQueued_ = false;
    if (c.started_ || c.destroying_ || !c.enabledInHierarchy_) continue;
    c.setStarted();
    guarded(c, "start", [&] { c.start(); });
  }
  pendingStart_.clear();
}

template <class Call>
void World::walkHooks(std::vector<Component*>& list, const char* hook, Call call) {
  // Additions made by hooks take part from the next pass; removals wait for the end of the frame.
  const std::size_t count = list.size();
  // Kept as a raw pointer for speed in the loop; it is good only until a hook adds to the list, so
  // it is fetched again after every call.
  Component* const* items = list.data();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = items[i];
    // Asked right before each call, so what an earlier hook in this pass did to the component
    // already counts. An exception ends only that component's call, and the rest still run.
    if (!c->ticking()) continue;
    try {
      call(*c);
    } catch (const std::exception& e) {
      logHookError(*c, hook, e.what());
    } catch (...) {
      logHookError(*c, hook, "unknown error");
    }
    // A hook may grow the list; read it again from its current storage.
    items = list.data();
  }
}

void World::runUpdates() {
  walkHooks(updateList_, "update", [](Component& c) { c.update(); });
}
void World::runLateUpdates() {
  walkHooks(lateUpdateList_, "lateUpdate", [](Component& c) { c.lateUpdate(); });
}
void World::runFixedUpdates() {
  walkHooks(fixedUpdateList_, "fixedUpdate", [](Component& c) { c.fixedUpdate(); });
}

void World::runApplicationQuit() {
  // Targets are gathered first and called after the walk, so a quit hook may change the tree. A
  // destroy from such a hook only marks and queues, so the pointers stay good.
  std::vector<Component*> targets;
  forEachObject(
      [&](GameObject& o) {
        for (auto& c : o.components_)
          if ((c->hooks_ & kHookApplicationQuit) && c->isActiveAndEnabled())
            targets.push_back(c.get());
        return true;
      },
      false);
  for (Component* c : targets) guarded(*c, "onApplicationQuit", [&] { c->onApplicationQuit(); });
}

// ---- destruction ----

void World::destroy(GameObject& object, float delay) {
  if (object.destroying_) return;
  if (delay > 0) {
    // Nothing is marked yet: at time 10 with a delay of 2.5 the object lives on as usual until a
    // flush at 12.5 or later. A Ref is kept because the object may be gone by then.
    delayedDestroys_.push_back({Ref<GameObject>(object), nullptr, clock_.time() + delay});
    return;
  }
  // The subtree is marked at once, so searches pass it over from now on; its hooks and the freeing
  // wait for flushDestroyQueue.
  markDestroying(object);
  destroyQueue_.push_back(object.id());
}

void World::destroy(Component& component, float delay) {
  // The transform is a member of its object and not a separate allocation, so it cannot be removed
  // alone.
  if (&component == &component.gameObject().transform()) {
    throw EngineError("a Transform cannot be destroyed; destroy its object instead");
  }
  if (component.destroying_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<GameObject>(component.gameObject()), Ref<Component>(component),
                                clock_.time() + delay});
    return;
  }
  component.setDestroying();
  // Ids are queued instead of pointers, so the flush can tell when the object has already gone.
  componentDestroyQueue_.push_back({component.gameObject().id(), component.id()});
}

void World::markDestroying(GameObject& object) {
  treeChanged();
  object.destroying_ = true;
  for (auto& c : object.components_) c->setDestroying();
  // The transform is not in components_, so it has to be marked separately.
  object.transform_.setDestroying();
  for (Transform* child : object.transform_.children_) markDestroying(child->gameObject());
}

// Two passes: every enabled component in the tree gets onDisable before the first onDestroy.
// Parents come before their children in both.
void World::runDestroyHooks(GameObject& root) {
  treeChanged();
  std::vector<GameObject*> tree;
  collectTree(root, tree);
  for (GameObject* o : tree) {
    for (auto& c : o->components_) {
      if (!c->enabledInHierarchy_) continue;
      c->setEnabledInHierarchy(false);
      guarded(*c, "onDisable", [&] { c->onDisable(); });
    }
  }
  for (GameObject* o : tree) {
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_) endComponent(*c);
  }
}

void World::endComponent(Component& c) {
  // What goes on its own and then with its object in the same frame ends once.
  if (!c.awoken_ || c.ended_) return;
  c.ended_ = true;
  guarded(c, "onDestroy", [&] { c.onDestroy(); });
}

void World::flushDestroyQueue() {
  double now = clock_.time();
  // The index moves on only when an entry stays; after an erase the next one has slid into the
  // same place.
  for (std::size_t i = 0; i < delayedDestroys_.size();) {
    DelayedDestroy& d = delayedDestroys_[i];
    // The small tolerance keeps rounding in time plus delay from putting a due destruction off to
    // a later flush.
    if (!d.object || d.dueTime > now + 1e-9) {
      if (!d.object) {
        delayedDestroys_.erase(delayedDestroys_.begin() + i);
        continue;
      }
      ++i;
      continue;
    }
    // Copied because d refers into the vector and does not survive the erase.
    DelayedDestroy due = d;
    delayedDestroys_.erase(delayedDestroys_.begin() + i);
    if (due.component) {
      if (Component* c = due.component.get()) destroy(*c);
    } else {
      destroy(*due.object);
    }
  }
  if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;

  std::vector<GameObject*> doomedRoots;
  std::vector<std::pair<GameObject*, Component*>> doomedComponents;
  // Hooks run here may destroy more; keep going until nothing new is queued.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queues are moved to locals so that hooks can queue more while these are being worked
    // through. They are cleared as well, since a moved-from vector is not promised to be empty.
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (ObjectId id : objects) {
      auto it = objects_.find(id);
      if (it == objects_.end() || it->second->destroyed_) continue;  // stale id
      GameObject& object = *it->second;
      // Set before the hooks run: refreshActivation treats a destroyed object as inactive, so a
      // hook cannot switch it back on.
      object.destroyed_ = true;
      runDestroyHooks(object);
      doomedRoots.push_back(&object);
    }
    for (auto [objectId, componentId] : components) {
      auto it = objects_.find(objectId);
      // A component whose object was torn down above has had its hooks there.
      if (it == objects_.end() || it->second->destroyed_) continue;
      for (auto& c : it->second->components_) {
        if (c->id() != componentId) continue;
        if (c->enabledInHierarchy_) {
          c->setEnabledInHierarchy(false);
          guarded(*c, "onDisable", [&] { c->onDisable(); });
        }
        endComponent(*c);
        // Only noted here; the component is freed after all hooks have run, so other hooks may
        // still reach it.
        doomedComponents.push_back({it->second.get(), c.get()});
      }
    }
  }

  // Unlink every doomed subtree once, then drop list entries in one pass, then free.
  std::vector<GameObject*> doomed;
  // The trees are collected afresh, because hooks may have changed them since. The loop below
  // marks objects that were added under a doomed one, so they go too.
  for (GameObject* root : doomedRoots) collectTree(*root, doomed);
  for (GameObject* o : doomed) {
    o->destroyed_ = true;
    for (auto& c : o->components_) c->setDestroying();
  }
  std::vector<Transform*> parents;
  bool scenesTouched = false;
  for (GameObject* root : doomedRoots) {
    // Only a parent that stays needs its child list cleaned; lists inside a doomed tree are freed
    // with it.
    if (Transform* p = root->transform_.parent_; p && !p->gameObject().destroyed_)
      parents.push_back(p);
    else if (!root->transform_.parent_)
      scenesTouched = true;
  }
  for (Transform* p : parents) {
    // Goes by the flag, so one pass removes all doomed children of this parent, and a parent
    // listed twice does no harm.
    std::erase_if(p->children_, [](Transform* t) { return t->gameObject().destroyed_; });
  }
  if (scenesTouched) {
    for (Scene* scene : {activeScene_, &keepAlive_}) {
      std::erase_if(scene->roots_, [](GameObject* o) { return o->destroyed_; });
    }
  }
  // Must come before anything is freed, as the tests read the flags of the components themselves.
  dropDestroyedFromLists();
  for (const auto& doomedPair : doomedComponents) {
    GameObject* object = doomedPair.first;
    Component* component = doomedPair.second;
    // Components of a destroyed object are freed with it further down.
    if (object->destroyed_) continue;
    std::erase_if(object->components_, [component](const auto& c) { return c.get() == component; });
  }
  // A subtree destroyed on its own and with its parent is listed twice; ids stay readable.
  std::vector<ObjectId> ids;
  ids.reserve(doomed.size());
  for (GameObject* o : doomed) ids.push_back(o->id());
  // Frees the objects with their components and transforms; a watch on one of them is told now.
  // Erasing an id a second time does nothing.
  for (ObjectId id : ids) objects_.erase(id);
}

void World::dropDestroyedFromLists() {
  auto gone = [](Component* c) { return c->destroying_; };
  std::erase_if(updateList_, gone);
  std::erase_if(lateUpdateList_, gone);
  std::erase_if(fixedUpdateList_, gone);
  std::erase_if(pendingStart_, gone);
  dropRoutinesOfDestroyed();
  std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.owner->destroying_; });
}

void World::replaceScene(std::unique_ptr<Scene> scene, DetachedTree tree) {
  for (GameObject* root : activeScene_->roots_) {
    if (!root->destroying_) markDestroying(*root);
    // A root that was destroyed earlier is queued a second time; the flush passes over the repeat
    // because the object is already flagged.
    destroyQueue_.push_back(root->id());
  }
  // The old objects run their last hooks while their scene is still the active one. Only then is
  // that scene freed, and the new tree wakes after the old one has gone.
  flushDestroyQueue();
  activeScenePtr_ = std::move(scene);
  activeScene_ = activeScenePtr_.get();
  adopt(std::move(tree), activeScene_, nullptr);
}

}  // namespace curbside
