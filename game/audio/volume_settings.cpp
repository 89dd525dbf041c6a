// The settings screen's volume sliders, and where the stored volumes are read and written.
#include "game/audio/volume_settings.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_manager.h"

namespace curbside {

void SoundMusicSettingScript::start() {
  // Setting a slider fires its event, which writes the same value back (clamped to the
  // slider's range) and brings the channels to it.
  playerPreferenceManagerScript& preferences = preferenceAccessors();
  if (Musicvolume)
    Musicvolume->setValue(preferences.getMusicSensitivity());
  else
    Log::error("SoundMusicSettingScript on \"" + gameObject().path() +
               "\" has no Musicvolume slider");
  if (Soundvolume)
    Soundvolume->setValue(preferences.getSoundSensitivity());
  else
    Log::error("SoundMusicSettingScript on \"" + gameObject().path() +
               "\" has no Soundvolume slider");
}

void SoundMusicSettingScript::onValueChangedOFMusic() {
  if (!Musicvolume) return;
  preferenceAccessors().setMusicSensitivity(Musicvolume->value());
  // Without a live manager there are no channels to bring to the new volume.
  if (AudioManager::instance) AudioManager::instance->UpdateMusicVolume();
}

void SoundMusicSettingScript::onValueChangedOFSound() {
  if (!Soundvolume) return;
  preferenceAccessors().setSoundSensitivity(Soundvolume->value());
  if (AudioManager::instance) AudioManager::instance->UpdateSoundVolume();
}

void SoundMusicSettingScript::reflect(TypeInfo<SoundMusicSettingScript>& t) {
  t.field("Soundvolume", &SoundMusicSettingScript::Soundvolume)
      .field("Musicvolume", &SoundMusicSettingScript::Musicvolume);
  t.operation("onValueChangedOFMusic", &SoundMusicSettingScript::onValueChangedOFMusic)
      .operation("onValueChangedOFSound", &SoundMusicSettingScript::onValueChangedOFSound);
}

}  // namespace curbside
