// The stored music and sound volumes, and the settings screen whose sliders show and set them.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/slider.h"
#include "game/progress/player_preferences.h"

namespace curbside {

// The settings sliders for the music and sound volumes, kept across launches.
class SoundMusicSettingScript : public Behaviour {
 public:
  Ref<Slider> Soundvolume;
  Ref<Slider> Musicvolume;

  void start() override;
  // Bound to the sliders' value-changed events in the scene.
  void onValueChangedOFMusic();
  void onValueChangedOFSound();

  static void reflect(TypeInfo<SoundMusicSettingScript>& t);
};

}  // namespace curbside
