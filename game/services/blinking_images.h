// A set of UI images blinking between a locked and an unlocked picture.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/routines.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

// Blinking images: every half second of game time the images swap pictures; a time scale of 0 holds
// them.
class UI_AnimationScript : public Behaviour {
 public:
  std::string LockedSprite;  // sprite names, as images show them
  std::string UnlockedSprite;
  std::vector<Ref<Image>> ArryOfSprites;

  void start() override;

  static void reflect(TypeInfo<UI_AnimationScript>& t);

 private:
  Routine blink();
  void show(const std::string& sprite);
};

}  // namespace curbside
