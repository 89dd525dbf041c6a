// GameObject: activation, paths and attaching components.
#include "engine/scene/game_object.h"

#include "engine/scene/engine.h"
#include "engine/scene/world.h"

namespace curbside {

// Keeps an object's own state and leaves what depends on being live to its World. setActive and
// addComponent change the object first, then tell world_ if there is one. Paths and scenes are
// found by walking up the parents.
GameObject::GameObject(std::string n) : name(std::move(n)) {
  transform_.gameObject_ = this;
}

GameObject::~GameObject() = default;

GameObject& GameObject::create(std::string name, Transform* parent) {
  return Engine::current().world().createObject(std::move(name), parent);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (world_) world_->refreshActivation(*this);
}

std::string GameObject::path() const {
  std::vector<const GameObject*> chain;
  // Gathered from leaf to root, then joined in reverse.
  for (const Transform* t = &transform_; t; t = t->parent()) chain.push_back(&t->gameObject());
  std::string result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!result.empty()) result += '/';
    result += (*it)->name;
  }
  return result;
}

Scene* GameObject::scene() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject().scene_;
}

Component& GameObject::addComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  // Owner and list entry are set before attach, because hooks may run there and look at both.
  ref.gameObject_ = this;
  components_.push_back(std::move(component));
  if (world_) world_->attach(*this, ref);
  return ref;
}

}  // namespace curbside
