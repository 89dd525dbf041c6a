// GameObject: a named, tagged node of a scene with a Transform and an ordered list of components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace curbside {

class Scene;

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // A new object at the root of the active scene (or under parent) of the running engine.
  static GameObject& create(std::string name, Transform* parent = nullptr);

  std::string name;
  std::string tag = "Untagged";
  // A number the game may use for layer-like grouping; the engine does not interpret it.
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation runs awake (first time) and onEnable down the subtree; deactivation runs onDisable
  // and ends the subtree's routines.
  void setActive(bool active);
  bool compareTag(std::string_view t) const { return tag == t; }

  // Slash path from the scene root, e.g. "Canvas/Pause/Resume".
  std::string path() const;
  Scene* scene() const;
  World* world() const { return world_; }
  bool isDestroying() const { return destroying_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args);
  // Attaches a component made elsewhere (scene loading, copies); hooks run if the object is live.
  Component& addComponent(std::unique_ptr<Component> component);

  template <class T>
  T* getComponent() const {
    if constexpr (std::is_base_of_v<Transform, T>) {
      return const_cast<Transform*>(&transform_);
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      return nullptr;
    }
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> found;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    return found;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Component;
  friend class SceneBuilder;

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  World* world_ = nullptr;
  Scene* scene_ = nullptr;  // for roots; children take their root's
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool destroyed_ = false;
};

// Engine-side attach, defined by the world: registers hooks and runs them if the object is live.
void attachComponent(GameObject& object, Component& component);

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T> && !std::is_base_of_v<Transform, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  ref.hooks_ = hookMaskOf<T>();
  addComponent(std::move(component));
  return ref;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* own = getComponent<T>()) return own;
  for (Transform* child : transform_.children()) {
    if (T* found = child->gameObject().getComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  if (!includeInactive && !activeInHierarchy_) return found;
  for (T* own : getComponents<T>()) found.push_back(own);
  for (Transform* child : transform_.children()) {
    for (T* t : child->gameObject().getComponentsInChildren<T>(includeInactive)) found.push_back(t);
  }
  return found;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* found = t->gameObject().getComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return gameObject_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return gameObject_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
  return gameObject_->getComponentInParent<T>();
}

}  // namespace curbside
