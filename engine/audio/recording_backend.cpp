// The silent backend: voice state advanced by simulated time.
#include "engine/audio/recording_backend.h"

#include <cmath>

namespace curbside {

VoiceId RecordingAudioBackend::createVoice() {
  const VoiceId id = nextId_++;
  voices_.emplace(id, VoiceRecord{});
  return id;
}

void RecordingAudioBackend::destroyVoice(VoiceId id) {
  voices_.erase(id);
}

VoiceRecord* RecordingAudioBackend::find(VoiceId id) {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

const VoiceRecord* RecordingAudioBackend::voice(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

void RecordingAudioBackend::setClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
  VoiceRecord* v = find(id);
  if (v == nullptr || v->clip == clip) return;
  v->playing = v->paused = false;
  v->position = 0.0;
  v->clipName = clip ? clip->name : std::string();
  v->clip = std::move(clip);
}

void RecordingAudioBackend::setVolume(VoiceId id, float volume) {
  if (VoiceRecord* v = find(id)) v->volume = clampVolume(volume);
}

void RecordingAudioBackend::setPitch(VoiceId id, float pitch) {
  if (VoiceRecord* v = find(id)) v->pitch = clampPitch(pitch);
}

void RecordingAudioBackend::setLoop(VoiceId id, bool loop) {
  if (VoiceRecord* v = find(id)) v->loop = loop;
}

void RecordingAudioBackend::play(VoiceId id) {
  VoiceRecord* v = find(id);
  if (v == nullptr) return;
  ++v->playCount;
  v->position = 0.0;
  v->paused = false;
  v->playing = v->clip != nullptr && v->clip->frameCount() > 0;
}

void RecordingAudioBackend::stop(VoiceId id) {
  VoiceRecord* v = find(id);
  if (v == nullptr) return;
  ++v->stopCount;
  v->playing = v->paused = false;
  v->position = 0.0;
}

void RecordingAudioBackend::pause(VoiceId id) {
  VoiceRecord* v = find(id);
  if (v == nullptr) return;
  ++v->pauseCount;
  if (v->playing) {
    v->playing = false;
    v->paused = true;
  }
}

void RecordingAudioBackend::unpause(VoiceId id) {
  VoiceRecord* v = find(id);
  if (v == nullptr) return;
  ++v->unpauseCount;
  if (v->paused) {
    v->paused = false;
    v->playing = true;
  }
}

bool RecordingAudioBackend::isPlaying(VoiceId id) const {
  const VoiceRecord* v = voice(id);
  return v != nullptr && v->playing;
}

bool RecordingAudioBackend::isPaused(VoiceId id) const {
  const VoiceRecord* v = voice(id);
  return v != nullptr && v->paused;
}

double RecordingAudioBackend::playbackPosition(VoiceId id) const {
  const VoiceRecord* v = voice(id);
  return v != nullptr ? v->position : 0.0;
}

void RecordingAudioBackend::advance(double seconds) {
  if (!(seconds > 0.0)) return;
  for (auto& [id, v] : voices_) {
    if (!v.playing) continue;
    const double length = v.clip->length();  // playing implies a clip with frames
    v.position += seconds * v.pitch;
    if (v.position < length) continue;
    if (v.loop) {
      v.position = std::fmod(v.position, length);
    } else {
      v.playing = false;
      v.position = 0.0;
    }
  }
}

}  // namespace curbside
