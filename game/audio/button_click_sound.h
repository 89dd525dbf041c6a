// A component that makes the button on its object play the click sound.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/selectable.h"

namespace curbside {

// Makes the button on its object play the click sound.
class PlayButtonClickSound : public Behaviour {
 public:
  Ref<Button> button;  // the button on the same object, taken at start

  void start() override;

 private:
  // The one listener every such button shares.
  static void playClickSound();
};

}  // namespace curbside
