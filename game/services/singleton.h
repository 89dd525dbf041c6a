// Singleton<T>: a component base with one process-wide instance that the class finds or makes.
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"
#include "game/services/scene_utilities.h"

namespace curbside {

// Use as `class Feed : public Singleton<Feed>`. The instance is a weak handle, so it reads as
// none once its object is gone and the next Instance() searches or creates again.
template <class T>
class Singleton : public Behaviour {
 public:
  static inline Ref<T> instance;
  static inline bool applicationIsQuitting = false;

  // The registered instance, found in the loaded scenes or made on a new object when there is
  // none; none while the application quits.
  static Ref<T> Instance() {
    if (applicationIsQuitting) {
      Log::warning(simpleTypeName<T>() +
                   " [Tarn.Singleton] is already destroyed. Returning null. Please check "
                   "HasInstance first before accessing instance in destructor.");
      return nullptr;
    }
    if (!HasInstance()) {
      if (T* found = Engine::current().world().findObjectOfType<T>()) {
        instance = found;
      } else {
        T& made = GameObject::create(simpleTypeName<T>()).template addComponent<T>();
        instance = &made;
      }
    }
    return instance;
  }
  // An instance whose destruction is already queued no longer counts.
  static bool HasInstance() { return instance && !instance->isDestroying(); }
  static bool IsDestroyed() { return !HasInstance(); }

  // Creation step: the first live T registers, a later one removes its whole object.
  void awake() override {
    if (HasInstance() && instance.get() != this) {
      world().destroy(gameObject());
      return;
    }
    instance = static_cast<T*>(this);
  }

  // Quit step.
  void onApplicationQuit() override {
    instance = nullptr;
    applicationIsQuitting = true;
    Log::info(simpleTypeName<T>() +
              " [Tarn.Singleton] instance destroyed with the onApplicationQuit event");
  }
};

}  // namespace curbside
