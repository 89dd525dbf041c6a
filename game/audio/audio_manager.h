// The audio manager: named music and sound entries, one channel each, played by name at the
// stored volumes, and the first-run seeding of the bomb inventory.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// One named entry as a scene lists it; `source` is the channel made for it at set-up.
struct Sound {
  std::string name;  // compared exactly
  Ref<AudioClipAsset> audioClip;
  bool loop = false;
  bool playOnAwake = false;
  bool playRandom = false;
  std::vector<Ref<AudioClipAsset>> audioClipsForRandomPlay;
  float volume = 1.0f;  // replaced by the stored setting before the first frame
  float pitch = 1.0f;
  Ref<AudioSource> source;  // not read from scene files

  static void reflect(TypeInfo<Sound>& t);
};

// The music and sounds of the game by name, played at the stored volumes.
// The first manager created lives for the rest of the process; later copies remove themselves.
class AudioManager : public Behaviour {
 public:
  static inline Ref<AudioManager> instance;

  std::vector<Sound> Music;
  std::vector<Sound> sounds;

  void awake() override;
  void start() override;

  // Unknown names log a warning and change nothing; lookups take the first match.
  void PlayMusic(const std::string& nameOfMusic);
  void StopMusic(const std::string& nameOfMusic);
  void PlaySound(const std::string& nameOfSound);
  void StopSound(const std::string& nameOfSound);
  void UpdateMusicVolume();
  // Footstep channels stay at or under 0.4 however loud the stored sound volume is.
  void UpdateSoundVolume();

  static void reflect(TypeInfo<AudioManager>& t);

 private:
  void setUpChannel(Sound& entry);
  void seedFirstRunInventory();
};

}  // namespace curbside
