// The silent backend: no device, but every voice's state kept and every call counted, so headless
// runs behave like real ones and tests can see what reached the backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace curbside {

struct VoiceRecord {
  std::shared_ptr<const AudioClip> clip;
  std::string clipName;  // empty without a clip
  float volume = 1.0f;   // as clamped
  float pitch = 1.0f;    // as clamped
  bool loop = false;
  bool playing = false;
  bool paused = false;
  double position = 0.0;  // seconds into the clip
  int playCount = 0;      // calls of play, whether or not anything could play
  int stopCount = 0;
  int pauseCount = 0;
  int unpauseCount = 0;
};

class RecordingAudioBackend : public AudioBackend {
 public:
  VoiceId createVoice() override;
  void destroyVoice(VoiceId id) override;
  void setClip(VoiceId id, std::shared_ptr<const AudioClip> clip) override;
  void setVolume(VoiceId id, float volume) override;
  void setPitch(VoiceId id, float pitch) override;
  void setLoop(VoiceId id, bool loop) override;
  void play(VoiceId id) override;
  void stop(VoiceId id) override;
  void pause(VoiceId id) override;
  void unpause(VoiceId id) override;
  bool isPlaying(VoiceId id) const override;
  bool isPaused(VoiceId id) const override;
  double playbackPosition(VoiceId id) const override;
  void setMasterVolume(float volume) override { masterVolume_ = clampVolume(volume); }
  float masterVolume() const override { return masterVolume_; }
  // Moves playing voices on by seconds × pitch; a non-looping voice stops at its clip's end, a
  // looping one wraps around.
  void advance(double seconds) override;
  bool isSilent() const override { return true; }

  // The record of a live voice, or null for an unknown or destroyed id; it stays put while the
  // voice lives.
  const VoiceRecord* voice(VoiceId id) const;
  std::size_t voiceCount() const { return ids_.size(); }

 private:
  VoiceRecord* find(VoiceId id);
  std::size_t indexOf(VoiceId id) const;  // ids_.size() when there is none
  // Keeps playing_ in step with the record's flag.
  void setPlaying(VoiceRecord& v, bool playing);

  // Side by side and ordered by id; a record stays where it was made while its voice lives.
  std::vector<VoiceId> ids_;
  std::vector<std::unique_ptr<VoiceRecord>> voices_;
  // The voices that are playing, in no order: the only ones time moves on. A playing voice
  // keeps its clip (a new one stops it), so the clip's length is taken once.
  struct Playing {
    VoiceRecord* voice;
    double length;
  };
  std::vector<Playing> playing_;
  VoiceId nextId_ = 1;
  float masterVolume_ = 1.0f;
};

}  // namespace curbside
