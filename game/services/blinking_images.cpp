// A set of UI images blinking between a locked and an unlocked picture.
#include "game/services/blinking_images.h"

namespace curbside {

void UI_AnimationScript::start() {
  // Started once; like any routine it ends when the object is deactivated.
  startRoutine(blink());
}

Routine UI_AnimationScript::blink() {
  while (true) {
    show(LockedSprite);
    co_await WaitSeconds(0.5);
    show(UnlockedSprite);
    co_await WaitSeconds(0.5);
  }
}

void UI_AnimationScript::show(const std::string& sprite) {
  for (const Ref<Image>& image : ArryOfSprites)
    if (image) image->setSprite(sprite);
}

void UI_AnimationScript::reflect(TypeInfo<UI_AnimationScript>& t) {
  t.field("LockedSprite", &UI_AnimationScript::LockedSprite)
      .field("UnlockedSprite", &UI_AnimationScript::UnlockedSprite)
      .field("ArryOfSprites", &UI_AnimationScript::ArryOfSprites);
}

}  // namespace curbside
