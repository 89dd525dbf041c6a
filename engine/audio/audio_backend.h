// AudioBackend: the voices the AudioSource component drives, behind which sits OpenAL or silence.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace curbside {

// A voice handle. Ids are never reused, so a destroyed voice reads as none: every call on it is
// a no-op and every query answers "not playing".
using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

inline constexpr float kMaxPitch = 4.0f;

// Volumes are gains in 0..1; a NaN is silence rather than a poisoned mixer.
inline float clampVolume(float v) {
  return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
// Pitch scales playback speed; 0 holds the voice still, negative (reverse) play is not supported.
inline float clampPitch(float p) {
  if (std::isnan(p)) return 1.0f;
  return p > 0.0f ? (p < kMaxPitch ? p : kMaxPitch) : 0.0f;
}

// Used from the main thread only. A new voice has no clip, volume 1, pitch 1, no looping.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual VoiceId createVoice() = 0;
  virtual void destroyVoice(VoiceId id) = 0;

  // Stops the voice, unless it is the clip it already has; a null clip leaves nothing to play.
  virtual void setClip(VoiceId id, std::shared_ptr<const AudioClip> clip) = 0;
  virtual void setVolume(VoiceId id, float volume) = 0;  // clamped to 0..1
  virtual void setPitch(VoiceId id, float pitch) = 0;    // clamped to 0..kMaxPitch
  virtual void setLoop(VoiceId id, bool loop) = 0;

  // Starts from the beginning, also when already playing or paused. Without a clip nothing plays.
  virtual void play(VoiceId id) = 0;
  virtual void stop(VoiceId id) = 0;     // back to the beginning
  virtual void pause(VoiceId id) = 0;    // only a playing voice pauses
  virtual void unpause(VoiceId id) = 0;  // only a paused voice resumes, where it was

  // True while sound is coming out: false once stopped, paused, or a non-looping clip has ended.
  virtual bool isPlaying(VoiceId id) const = 0;
  virtual bool isPaused(VoiceId id) const = 0;
  // Seconds into the clip (clip time, so pitch 2 moves it twice as fast as real time).
  virtual double playbackPosition(VoiceId id) const = 0;

  // The listener's gain over every voice, 0..1.
  virtual void setMasterVolume(float volume) = 0;
  virtual float masterVolume() const = 0;

  // Real time passed since the last call; the frame loop calls it once a frame with unscaled
  // time. A device keeps its own clock and ignores it; the silent backend moves voices on by it.
  virtual void advance(double seconds) = 0;

  // False for a backend that reaches a sound device.
  virtual bool isSilent() const = 0;
};

// The OpenAL backend when wantDevice is set and a device opens; otherwise the silent backend,
// which keeps the same state so game logic behaves the same. Logs one info line either way.
std::unique_ptr<AudioBackend> makeAudioBackend(bool wantDevice);

}  // namespace curbside
