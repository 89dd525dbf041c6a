// EscapeKey: the Escape key as a desktop player expects it, pausing a level or going back a screen.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// Escape clicks the first of its buttons that a tap would reach right now (shown, interactable and
// not covered), so it does exactly what that button does: resume before pause, a panel's close
// before the screen's back.
class EscapeKey : public Behaviour {
 public:
  std::vector<Ref<GameObject>> buttons;

  void update() override;

  static void reflect(TypeInfo<EscapeKey>& t);
};

}  // namespace curbside
