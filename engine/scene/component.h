// Component, the unit of behaviour attached to a GameObject, and Behaviour, one that can be
// switched on and off. Every hook is an optional virtual; the engine calls only the ones a type
// overrides.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/vector.h"
#include "engine/scene/object.h"
#include "engine/scene/routines.h"

namespace curbside {

class GameObject;
class Transform;
class World;
class Collider;
class TypeInfoBase;

// Bit per hook, so the loop can skip components that do not override one.
enum HookBits : std::uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kHookTriggerEnter = 1u << 3,
  kHookTriggerStay = 1u << 4,
  kHookTriggerExit = 1u << 5,
  kHookCollisionEnter = 1u << 6,
  kHookApplicationQuit = 1u << 7,
  kHookCollisionContact = 1u << 8,
};

// A new touching pair as it is reported, with how hard the two met: for feedback that scales
// with the blow (sound, sparks, shake).
struct CollisionContact {
  Collider* other = nullptr;
  // The push the solver gave the pair in the hardest substep of the step, in newton-seconds.
  float impulse = 0;
  Vector3 point;   // where they touch, world space
  Vector3 normal;  // world direction from the other collider towards this one
};

class Component : public Object {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  bool attached() const { return gameObject_ != nullptr; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(std::string_view tag) const;

  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;

  // A Behaviour's own switch; other components are always enabled.
  virtual bool isEnabled() const { return true; }
  // Effectively on: enabled, on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const { return enabledInHierarchy_ && !destroying_; }

  // Registered type name (e.g. "Button"), or the C++ name of an unregistered type.
  std::string typeName() const;
  // The registered type, found by the C++ type for components made in code; null if unregistered.
  const TypeInfoBase* typeInfo() const;

  // Hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onCollisionEnter(Collider& /*other*/) {}
  // Sent right after onCollisionEnter, to the same components, with the contact.
  virtual void onCollisionContact(const CollisionContact& /*contact*/) {}
  virtual void onDestroy() {}
  virtual void onApplicationQuit() {}

  // Routines run on scaled time and end when the object is deactivated or destroyed.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();

  // Delayed calls of registered operations by name, on scaled time.
  void invoke(std::string_view operation, float delay);
  void invokeRepeating(std::string_view operation, float firstDelay, float interval);
  void cancelInvoke();
  void cancelInvoke(std::string_view operation);
  bool isInvoking(std::string_view operation) const;

  std::uint32_t hooks() const { return hooks_; }
  bool hasStarted() const { return started_; }
  bool isDestroying() const { return destroying_; }
  // True when the per-frame hooks may run now: enabled, started and not being destroyed.
  bool ticking() const { return ticking_; }

 protected:
  World& world() const;

 private:
  friend class World;
  friend class GameObject;
  friend class TypeInfoBase;
  template <class>
  friend class TypeInfo;

  void setEnabledInHierarchy(bool enabled) {
    enabledInHierarchy_ = enabled;
    ticking_ = enabledInHierarchy_ && started_ && !destroying_;
  }
  void setStarted() {
    started_ = true;
    ticking_ = enabledInHierarchy_ && !destroying_;
  }
  void setDestroying() {
    destroying_ = true;
    ticking_ = false;
  }

  GameObject* gameObject_ = nullptr;
  mutable const TypeInfoBase* type_ = nullptr;  // set on creation or when first asked
  std::uint32_t hooks_ = 0;
  bool awoken_ = false;
  bool ended_ = false;  // onDestroy has run
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledInHierarchy_ = false;
  bool destroying_ = false;
  bool ticking_ = false;  // derived from the three above, read once per hook in the frame loop
};

class Behaviour : public Component {
 public:
  bool isEnabled() const override { return enabled_; }
  // Turning a behaviour off runs onDisable; on again runs onEnable (and start, if never run).
  void setEnabled(bool enabled);

 private:
  bool enabled_ = true;
};

// Whether a type's member is its own override rather than the base's: `&T::update` has the base
// class's type until T declares its own.
template <class Derived, class Base>
constexpr bool overrides(Derived, Base) {
  return !std::is_same_v<Derived, Base>;
}

// Which hooks a type overrides, found at compile time by comparing member pointers.
template <class T>
std::uint32_t hookMaskOf() {
  std::uint32_t mask = 0;
  if (overrides(&T::update, &Component::update)) mask |= kHookUpdate;
  if (overrides(&T::lateUpdate, &Component::lateUpdate)) mask |= kHookLateUpdate;
  if (overrides(&T::fixedUpdate, &Component::fixedUpdate)) mask |= kHookFixedUpdate;
  if (overrides(&T::onTriggerEnter, &Component::onTriggerEnter)) mask |= kHookTriggerEnter;
  if (overrides(&T::onTriggerStay, &Component::onTriggerStay)) mask |= kHookTriggerStay;
  if (overrides(&T::onTriggerExit, &Component::onTriggerExit)) mask |= kHookTriggerExit;
  if (overrides(&T::onCollisionEnter, &Component::onCollisionEnter)) mask |= kHookCollisionEnter;
  if (overrides(&T::onCollisionContact, &Component::onCollisionContact))
    mask |= kHookCollisionContact;
  if (overrides(&T::onApplicationQuit, &Component::onApplicationQuit)) mask |= kHookApplicationQuit;
  return mask;
}

}  // namespace curbside
