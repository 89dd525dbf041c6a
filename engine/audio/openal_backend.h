// OpenAlBackend: voices as OpenAL Soft sources, one shared AL buffer per clip.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace curbside {

class OpenAlBackend : public AudioBackend {
 public:
  // Opens the default output device; null, with the reason in whyNot, when none opens.
  static std::unique_ptr<OpenAlBackend> open(std::string& whyNot);
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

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
  void setMasterVolume(float volume) override;
  float masterVolume() const override;
  // The device keeps time itself; this only frees buffers of clips nobody holds any more.
  void advance(double seconds) override;
  bool isSilent() const override { return false; }

  std::string deviceName() const;
  // AL buffers alive: one per clip still held by someone, however many voices play it.
  std::size_t bufferCount() const;

 private:
  struct Impl;
  explicit OpenAlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace curbside
