// The audio manager: channel set-up, play and stop by name, stored volumes, first-run seeding.
#include "game/audio/audio_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/store/pref_store.h"
#include "game/audio/volume_settings.h"
#include "game/progress/global_strings.h"

namespace curbside {
namespace {

// Gives each listed entry its own audio source, then finds entries by name to play or stop them.
// awake claims the single instance and builds the channels; start, which comes after it, replaces
// their volumes with the stored settings. The play and stop methods hand their own list and a
// label to two shared helpers, so a music name is never looked for among the sounds. The two
// volume methods read the stored value afresh on each call and write it to the channels of their
// list.
constexpr float kFootStepCeiling = 0.4f;
constexpr char kFirstTimeKey[] = "FirstTime";

// A later entry with the same name cannot be reached by name, though it still gets a channel and
// volume updates. The returned pointer leads into the list itself, so it holds only until the list
// is resized.
Sound* findEntry(std::vector<Sound>& list, const std::string& name) {
  for (Sound& entry : list)
    if (entry.name == name) return &entry;
  return nullptr;
}

// `kind` is "Music" or "Sound", as the warnings read.
void play(std::vector<Sound>& list, const std::string& name, const char* kind) {
  Sound* entry = findEntry(list, name);
  if (!entry) {
    Log::warning(std::string(kind) + ": " + name + " not found!");
    return;
  }
  if (!entry->source) {
    Log::warning(std::string(kind) + ": " + name + " has no channel to play on");
    return;
  }
  if (entry->playRandom) {
    // An empty list would leave nothing to draw from; the entry's own clip plays instead.
    if (entry->audioClipsForRandomPlay.empty()) {
      Log::warning(std::string(kind) + ": " + name +
                   " plays at random but lists no clips; playing its own clip");
    } else {
      const int count = static_cast<int>(entry->audioClipsForRandomPlay.size());
      // The drawn clip stays on the channel until the next draw replaces it; the entry's own
      // audioClip is left as it was.
      entry->source->clip = entry->audioClipsForRandomPlay[Random::range(0, count)];
    }
  }
  entry->source->play();
}

// An entry that has no channel or is not playing is passed over silently; only an unknown name is
// logged.
void stop(std::vector<Sound>& list, const std::string& name, const char* kind) {
  Sound* entry = findEntry(list, name);
  if (!entry) {
    Log::warning(std::string(kind) + ": " + name + " not found!");
    return;
  }
  if (entry->source && entry->source->isPlaying()) entry->source->stop();
}

}  // namespace

void Sound::reflect(TypeInfo<Sound>& t) {
  t.field("name", &Sound::name)
      .field("audioClip", &Sound::audioClip)
      .field("loop", &Sound::loop)
      .field("playOnAwake", &Sound::playOnAwake)
      .field("playRandom", &Sound::playRandom)
      .field("audioClipsForRandomPlay", &Sound::audioClipsForRandomPlay)
      .field("volume", &Sound::volume)
      .field("pitch", &Sound::pitch);
}

void AudioManager::awake() {
  // A copy placed in another scene removes itself, so going back there never duplicates the
  // channels; a manager already on its way out leaves its place to the newcomer.
  if (instance && instance.get() != this && !instance->isDestroying()) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  for (Sound& entry : Music) {
    setUpChannel(entry);
    // This starts the channel directly and not through play(), so an entry with playRandom set
    // also opens with its own audioClip.
    if (entry.playOnAwake) entry.source->play();
  }
  for (Sound& entry : sounds) setUpChannel(entry);
}

void AudioManager::setUpChannel(Sound& entry) {
  AudioSource& source = gameObject().addComponent<AudioSource>();
  source.clip = entry.audioClip;
  source.volume = entry.volume;
  source.pitch = entry.pitch;
  source.loop = entry.loop;
  source.playOnAwake = entry.playOnAwake;
  source.sync();
  // Playing, stopping and volume changes all reach the channel through this reference and check
  // that it is set.
  entry.source = source;
}

void AudioManager::start() {
  seedFirstRunInventory();
  UpdateMusicVolume();
  UpdateSoundVolume();
}

void AudioManager::seedFirstRunInventory() {
  // A missing key reads as 0 and counts as the first run. Once the flag is stored, later calls
  // return here, so counts that have changed since are not set back to 10 and 5.
  if (PrefStore::getInt(kFirstTimeKey, 0) != 0) return;
  PrefStore::setInt(kFirstTimeKey, 1);
  playerPreferenceManagerScript& preferences = preferenceAccessors();
  preferences.SetTotalbomb1_InHand(10);
  preferences.SetTotalc4_BombInHand(5);
}

void AudioManager::PlayMusic(const std::string& nameOfMusic) {
  play(Music, nameOfMusic, "Music");
}

void AudioManager::StopMusic(const std::string& nameOfMusic) {
  stop(Music, nameOfMusic, "Music");
}

void AudioManager::PlaySound(const std::string& nameOfSound) {
  play(sounds, nameOfSound, "Sound");
}

void AudioManager::StopSound(const std::string& nameOfSound) {
  stop(sounds, nameOfSound, "Sound");
}

void AudioManager::UpdateMusicVolume() {
  const float volume = preferenceAccessors().getMusicSensitivity();
  for (Sound& entry : Music)
    if (entry.source) entry.source->volume = volume;
}

void AudioManager::UpdateSoundVolume() {
  const float volume = preferenceAccessors().getSoundSensitivity();
  for (Sound& entry : sounds) {
    if (!entry.source) continue;
    entry.source->volume = volume;
    // The ceiling is applied after the stored volume: at 0.9 footsteps end at 0.4 and other sounds
    // at 0.9, while at 0.3 they all stay at 0.3.
    if (volume >= kFootStepCeiling && (entry.name == GlobalStringsContainer::LeftFootStepSound ||
                                       entry.name == GlobalStringsContainer::RightFootStepSound)) {
      Log::info("s.source.volume " + entry.name);
      entry.source->volume = kFootStepCeiling;
    }
  }
}

void AudioManager::reflect(TypeInfo<AudioManager>& t) {
  t.field("Music", &AudioManager::Music).field("sounds", &AudioManager::sounds);
  t.operation("PlayMusic", &AudioManager::PlayMusic)
      .operation("StopMusic", &AudioManager::StopMusic)
      .operation("PlaySound", &AudioManager::PlaySound)
      .operation("StopSound", &AudioManager::StopSound)
      .operation("UpdateMusicVolume", &AudioManager::UpdateMusicVolume)
      .operation("UpdateSoundVolume", &AudioManager::UpdateSoundVolume);
}

}  // namespace curbside
