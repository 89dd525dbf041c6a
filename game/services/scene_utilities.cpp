// Small scene utilities: mirroring enabled state onto an object, per-level enable and disable
// lists, and the name a type goes by.
#include "game/services/scene_utilities.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/scene/game_object.h"

namespace curbside {

std::string simpleTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  if (auto bracket = name.find('<'); bracket != std::string::npos) name.resize(bracket);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

void OnDisableEnableScript::onEnable() {
  if (DisabledObj) DisabledObj->setActive(true);
}

void OnDisableEnableScript::onDisable() {
  if (DisabledObj) DisabledObj->setActive(false);
}

void OnDisableEnableScript::reflect(TypeInfo<OnDisableEnableScript>& t) {
  t.field("DisabledObj", &OnDisableEnableScript::DisabledObj);
}

void Enable_DisableObjectsInThisLevel::start() {
  // Entries left unset, or whose object is gone, are skipped rather than ending the pass.
  for (const Ref<GameObject>& object : ObjectsToEnable)
    if (object) object->setActive(true);
  for (const Ref<GameObject>& object : ObjectsToDisable)
    if (object) object->setActive(false);
}

void Enable_DisableObjectsInThisLevel::reflect(TypeInfo<Enable_DisableObjectsInThisLevel>& t) {
  t.field("ObjectsToEnable", &Enable_DisableObjectsInThisLevel::ObjectsToEnable)
      .field("ObjectsToDisable", &Enable_DisableObjectsInThisLevel::ObjectsToDisable);
}

}  // namespace curbside
