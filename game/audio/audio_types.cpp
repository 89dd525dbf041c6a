// Registers the game's audio components, so scene files can place them.
#include "game/audio/audio_types.h"

#include "engine/scene/type_registry.h"
#include "game/audio/audio_manager.h"
#include "game/audio/button_click_sound.h"
#include "game/audio/music_keep_alive.h"
#include "game/audio/volume_settings.h"

namespace curbside {

// Ties the audio components to their type names, and clears the static instances by which managers
// detect an earlier copy.
void registerGameAudioTypes() {
  TypeRegistry& types = TypeRegistry::instance();
  types.add<AudioManager>("AudioManager");
  types.add<SoundMusicSettingScript>("SoundMusicSettingScript");
  types.add<PlayButtonClickSound>("PlayButtonClickSound");
  types.add<MusicManager>("MusicManager");
}

// Only the references are cleared and no object is destroyed; the next manager to awake or start
// takes the place.
void resetAudioStatics() {
  AudioManager::instance = nullptr;
  MusicManager::instance = nullptr;
}

}  // namespace curbside
