// A button that plays the click sound through the live audio manager.
#include "game/audio/button_click_sound.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_manager.h"
#include "game/progress/global_strings.h"

namespace curbside {

void PlayButtonClickSound::start() {
  button = getComponent<Button>();
  if (!button) {
    Log::error("PlayButtonClickSound on \"" + gameObject().path() +
               "\" has no Button on its object");
    return;
  }
  button->onClick.addListener(&PlayButtonClickSound::playClickSound);
}

void PlayButtonClickSound::playClickSound() {
  // Without a live manager there is nothing to play the click on.
  if (AudioManager::instance)
    AudioManager::instance->PlaySound(GlobalStringsContainer::ButtonClickSound);
}

}  // namespace curbside
