// Small scene utilities: mirroring enabled state onto an object, per-level enable and disable
// lists, and the name a type goes by.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// The registered name of a type, else its C++ name without namespaces or template arguments.
std::string simpleTypeName(const std::type_info& type);
template <class T>
std::string simpleTypeName() {
  if (const TypeInfoBase* info = TypeRegistry::instance().find<T>()) return info->name();
  return simpleTypeName(typeid(T));
}

// While enabled, the other object is active; disabling this turns it off.
class OnDisableEnableScript : public Behaviour {
 public:
  Ref<GameObject> DisabledObj;

  void onEnable() override;
  void onDisable() override;

  static void reflect(TypeInfo<OnDisableEnableScript>& t);
};

// As its scene starts, turns one list of objects on and then another off.
class Enable_DisableObjectsInThisLevel : public Behaviour {
 public:
  std::vector<Ref<GameObject>> ObjectsToEnable;
  std::vector<Ref<GameObject>> ObjectsToDisable;

  void start() override;

  static void reflect(TypeInfo<Enable_DisableObjectsInThisLevel>& t);
};

}  // namespace curbside
