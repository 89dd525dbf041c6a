// AudioSource: one playback channel on an object, driving a voice of the audio system.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// Field changes (clip, volume, pitch, loop, mute) reach the voice when the source plays, on
// sync(), and for every source at the end of each frame. Disabling or destroying the source, or
// deactivating its object, stops it. Without an installed AudioSystem a source stays silent and
// says so once.
class AudioSource : public Behaviour {
 public:
  Ref<AudioClipAsset> clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed, 0..kMaxPitch
  bool loop = false;
  bool playOnAwake = true;  // play each time the source becomes active and enabled
  bool mute = false;        // silent, but playing on

  ~AudioSource() override;

  // From the start, also when already playing or paused. A source that is not active and
  // enabled does not play and logs a warning.
  void play();
  void stop();
  void pause();
  void unPause();
  // Truthful at any time: false once stopped, paused, or a clip that does not loop has ended.
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip.
  float time() const;
  // Plays a clip once over whatever this source plays, at volume × volumeScale; stop() ends it.
  void playOneShot(const AudioClipAsset& oneShot, float volumeScale = 1.0f);

  // Pushes changed fields to the voice now.
  void sync();
  VoiceId voice() const { return voice_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void reflect(TypeInfo<AudioSource>& t);

 private:
  friend class AudioSystem;
  // The backend, or null (after one warning) when no audio system is installed.
  AudioBackend* backend();
  // sync() on the backend of the system that lists this source, which has it to hand.
  void sync(AudioBackend& b);
  void release();
  void dropFinishedOneShots(AudioBackend& backend);

  std::weak_ptr<AudioSystem::Shared> shared_;
  // What shared_ points at, read while it has not expired: no count taken on every call.
  AudioSystem::Shared* sharedAt_ = nullptr;
  bool looked_ = false;
  VoiceId voice_ = kNoVoice;
  std::vector<VoiceId> oneShots_;
  // What the voice was last given.
  std::shared_ptr<const AudioClip> appliedClip_;
  float appliedVolume_ = -1, appliedPitch_ = -1;
  int appliedLoop_ = -1;
};

}  // namespace curbside
