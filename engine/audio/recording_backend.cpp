// The silent backend: voice state advanced by simulated time.
#include "engine/audio/recording_backend.h"

#include <algorithm>
#include <cmath>

namespace curbside {

// Simulates playback without sound by moving each playing voice along its clip as advance() is
// given time. ids_ is sorted and runs parallel to voices_, so a binary search in one gives the
// index in the other. playing_ lists just the voices in motion, by pointer and clip length; the
// records are allocated separately so those pointers survive changes to the vectors. Starting and
// stopping goes through setPlaying(), which keeps the flag and the list in agreement, except where
// advance() ends voices in bulk.
VoiceId RecordingAudioBackend::createVoice() {
  const VoiceId id = nextId_++;
  // Ids only grow, so this is the end but for a counter that has wrapped.
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
  // Done before ids_ changes, because that insertion invalidates the iterator used here for the
  // index.
  voices_.insert(voices_.begin() + (at - ids_.begin()), std::make_unique<VoiceRecord>());
  ids_.insert(at, id);
  return id;
}

void RecordingAudioBackend::destroyVoice(VoiceId id) {
  const std::size_t i = indexOf(id);
  if (i == ids_.size()) return;
  // Takes the record off playing_ before it is freed, or advance() would follow a dangling
  // pointer.
  if (voices_[i]->playing) setPlaying(*voices_[i], false);
  ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(i));
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Returns ids_.size() for an unknown id. With ids 1, 3 and 4, id 3 gives 1, while id 2 lands on 3,
// does not match and gives 3, the size.
std::size_t RecordingAudioBackend::indexOf(VoiceId id) const {
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
  return at != ids_.end() && *at == id ? static_cast<std::size_t>(at - ids_.begin()) : ids_.size();
}

VoiceRecord* RecordingAudioBackend::find(VoiceId id) {
  const std::size_t i = indexOf(id);
  return i == ids_.size() ? nullptr : voices_[i].get();
}

const VoiceRecord* RecordingAudioBackend::voice(VoiceId id) const {
  const std::size_t i = indexOf(id);
  return i == ids_.size() ? nullptr : voices_[i].get();
}

void RecordingAudioBackend::setClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
  VoiceRecord* v = find(id);
  if (v == nullptr || v->clip == clip) return;
  // Stops before the swap since the playing_ entry carries the old clip's length. Volume, pitch,
  // loop and the counters stay.
  setPlaying(*v, false);
  v->paused = false;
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
  // A voice without a clip or frames counts the call but does not start. One already playing keeps
  // its list entry and merely restarts from 0.
  setPlaying(*v, v->clip != nullptr && v->clip->frameCount() > 0);
}

void RecordingAudioBackend::stop(VoiceId id) {
  VoiceRecord* v = find(id);
  if (v == nullptr) return;
  ++v->stopCount;
  setPlaying(*v, false);
  v->paused = false;
  v->position = 0.0;
}

void RecordingAudioBackend::pause(VoiceId id) {
  VoiceRecord* v = find(id);
  if (v == nullptr) return;
  ++v->pauseCount;
  // Only a playing voice becomes paused, so the two flags are never both set.
  if (v->playing) {
    setPlaying(*v, false);
    v->paused = true;
  }
}

void RecordingAudioBackend::unpause(VoiceId id) {
  VoiceRecord* v = find(id);
  if (v == nullptr) return;
  ++v->unpauseCount;
  if (v->paused) {
    v->paused = false;
    setPlaying(*v, true);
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
  // Written as a negation so that NaN is turned away along with zero and negative time.
  if (!(seconds > 0.0)) return;
  bool ended = false;
  for (const Playing& p : playing_) {
    VoiceRecord& v = *p.voice;
    const double length = p.length;
    // Pitch is speed: half a second at pitch 2 moves one second through the clip.
    v.position += seconds * v.pitch;
    if (v.position < length) continue;
    if (v.loop) {
      // Keeps the overshoot: a 2 second clip at 2.5 goes on from 0.5, and a step longer than
      // several rounds still lands inside.
      v.position = std::fmod(v.position, length);
    } else {
      // Set directly, as setPlaying() would erase from playing_ while the loop walks it; the ended
      // entries are removed together afterwards.
      v.playing = false;
      v.position = 0.0;
      ended = true;
    }
  }
  if (ended) std::erase_if(playing_, [](const Playing& p) { return !p.voice->playing; });
}

void RecordingAudioBackend::setPlaying(VoiceRecord& v, bool playing) {
  // Without this return, a second start would list the voice twice and advance it at double speed.
  if (v.playing == playing) return;
  v.playing = playing;
  if (playing)
    playing_.push_back({&v, v.clip->length()});  // playing implies a clip with frames
  else
    std::erase_if(playing_, [&v](const Playing& p) { return p.voice == &v; });
}

}  // namespace curbside
