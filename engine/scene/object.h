// Object, the base of everything a Ref can point to, and Ref<T>, the weak handle to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/engine_error.h"

namespace curbside {

using ObjectId = std::uint64_t;

// Identity and liveness: every Object has a process-unique id and a token that Refs watch; the
// token dies with the object, so a Ref to a destroyed object reads as none without touching it.
class Object {
 public:
  Object();
  Object(const Object&);  // a copy is a new object: new id, new token
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() = default;

  ObjectId id() const { return id_; }
  const std::shared_ptr<const bool>& lifeToken() const { return life_; }

 private:
  ObjectId id_;
  std::shared_ptr<const bool> life_;
};

[[noreturn]] void throwNoneReference(const char* typeName);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { reset(other.get()); }

  void reset(T* target = nullptr) {
    ptr_ = target;
    life_ = target ? std::weak_ptr<const bool>(static_cast<const Object*>(target)->lifeToken())
                   : std::weak_ptr<const bool>();
  }

  // The target, or null once it has been destroyed.
  T* get() const { return ptr_ && !life_.expired() ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  // Reading through a none handle is a bug in the caller; the frame loop logs and carries on.
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* target = get();
    if (!target) throwNoneReference(typeid(T).name());
    return *target;
  }

  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
  }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const bool> life_;
};

}  // namespace curbside
