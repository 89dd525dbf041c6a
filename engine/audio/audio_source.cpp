// AudioSource: voice creation, settings pushed on change, and stopping with the component.
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace curbside {

// Keeps a voice in the audio backend in step with a component's public fields. The first call that
// needs the backend looks up the system and enlists this object in its source list; after that
// sync() compares the fields with the applied copies and passes on only the differences. The main
// voice lives from the first sync() to release(), while each one-shot gets a voice of its own,
// destroyed after it ends or on stop(). The system's state is held weakly, so once the system is
// gone the calls here find no backend.
AudioSource::~AudioSource() {
  // Teardown of a whole world runs no hooks, so the voice is given back here as well.
  release();
}

// looked_ is set by the first lookup and stays set, so a failed search is not repeated, and after
// release() the source neither reconnects nor enlists a second time.
AudioBackend* AudioSource::backend() {
  if (!shared_.expired()) return &sharedAt_->backend();
  if (looked_) return nullptr;
  looked_ = true;
  AudioSystem* system = Engine::exists() ? Engine::current().findSystem<AudioSystem>() : nullptr;
  if (!system) {
    Log::warning("AudioSource on " + (attached() ? "\"" + gameObject().path() + "\"" : "?") +
                 " stays silent: no audio system is installed");
    return nullptr;
  }
  shared_ = system->shared();
  sharedAt_ = system->shared().get();
  // The list holds a plain pointer: release() has to erase it before this object dies, or
  // endFrame() would sync freed memory.
  system->shared()->sources.push_back(this);
  return &system->backend();
}

// Runs from onDestroy() and again from the destructor; the second run finds shared_ empty and
// returns. The locked pointer keeps the backend alive until the voices are handed back.
void AudioSource::release() {
  auto shared = shared_.lock();
  if (!shared) return;
  AudioBackend& b = shared->backend();
  if (voice_ != kNoVoice) b.destroyVoice(voice_);
  for (VoiceId id : oneShots_) b.destroyVoice(id);
  voice_ = kNoVoice;
  oneShots_.clear();
  std::erase(shared->sources, this);
  shared_.reset();
  sharedAt_ = nullptr;
}

void AudioSource::sync() {
  if (AudioBackend* b = backend()) sync(*b);
}

// The applied numbers start at -1, outside the fields' ranges, so the first pass sends volume,
// pitch and loop even at their defaults.
void AudioSource::sync(AudioBackend& b) {
  if (voice_ == kNoVoice) voice_ = b.createVoice();
  // Compared by address, without taking a count: the applied clip is held, so a new clip
  // never takes its address.
  const AudioClipAsset* asset = clip.get();
  if ((asset ? asset->clip.get() : nullptr) != appliedClip_.get()) {
    appliedClip_ = asset ? asset->clip : nullptr;
    b.setClip(voice_, appliedClip_);
  }
  float gain = mute ? 0.0f : volume;
  if (gain != appliedVolume_) {
    b.setVolume(voice_, gain);
    appliedVolume_ = gain;
  }
  if (pitch != appliedPitch_) {
    b.setPitch(voice_, pitch);
    appliedPitch_ = pitch;
  }
  if (static_cast<int>(loop) != appliedLoop_) {
    b.setLoop(voice_, loop);
    appliedLoop_ = loop;
  }
  if (!oneShots_.empty()) dropFinishedOneShots(b);
}

void AudioSource::dropFinishedOneShots(AudioBackend& b) {
  std::erase_if(oneShots_, [&b](VoiceId id) {
    // A paused one-shot is not playing either, but it must stay for unPause() to resume.
    if (b.isPlaying(id) || b.isPaused(id)) return false;
    b.destroyVoice(id);
    return true;
  });
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    Log::warning("AudioSource on " + (attached() ? "\"" + gameObject().path() + "\"" : "?") +
                 " cannot play: it is not active and enabled");
    return;
  }
  // Settings go before the start, because giving the voice a new clip stops it.
  sync();
  if (AudioBackend* b = backend()) b->play(voice_);
}

void AudioSource::stop() {
  AudioBackend* b = backend();
  if (!b) return;
  if (voice_ != kNoVoice) b->stop(voice_);
  // One-shots are not restarted, so their voices go; the main voice keeps its clip and settings
  // for the next play().
  for (VoiceId id : oneShots_) b->destroyVoice(id);
  oneShots_.clear();
}

void AudioSource::pause() {
  AudioBackend* b = backend();
  if (!b) return;
  if (voice_ != kNoVoice) b->pause(voice_);
  for (VoiceId id : oneShots_) b->pause(id);
}

void AudioSource::unPause() {
  AudioBackend* b = backend();
  if (!b || !isActiveAndEnabled()) return;
  if (voice_ != kNoVoice) b->unpause(voice_);
  for (VoiceId id : oneShots_) b->unpause(id);
}

bool AudioSource::isPlaying() const {
  // Asked every frame by some: read through the kept pointer rather than taking a count.
  if (shared_.expired()) return false;
  const AudioBackend& b = sharedAt_->backend();
  return b.isPlaying(voice_) || std::any_of(oneShots_.begin(), oneShots_.end(),
                                            [&b](VoiceId id) { return b.isPlaying(id); });
}

// Looks at the main voice alone, whereas isPlaying() counts one-shots too.
bool AudioSource::isPaused() const {
  return !shared_.expired() && sharedAt_->backend().isPaused(voice_);
}

float AudioSource::time() const {
  auto shared = shared_.lock();
  return shared ? static_cast<float>(shared->backend().playbackPosition(voice_)) : 0.0f;
}

void AudioSource::playOneShot(const AudioClipAsset& oneShot, float volumeScale) {
  if (!isActiveAndEnabled() || !oneShot.clip) return;
  AudioBackend* b = backend();
  if (!b) return;
  dropFinishedOneShots(*b);
  VoiceId id = b->createVoice();
  b->setClip(id, oneShot.clip);
  // Fixed for the life of the one-shot: volume 0.5 with volumeScale 0.5 gives 0.25, and later
  // field changes reach only the main voice.
  b->setVolume(id, mute ? 0.0f : volume * volumeScale);
  b->setPitch(id, pitch);
  b->play(id);
  oneShots_.push_back(id);
}

void AudioSource::awake() {
  sync();
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  stop();
}

void AudioSource::onDestroy() {
  release();
}

void AudioSource::reflect(TypeInfo<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute);
  t.operation("play", &AudioSource::play)
      .operation("stop", &AudioSource::stop)
      .operation("pause", &AudioSource::pause)
      .operation("unPause", &AudioSource::unPause);
}

}  // namespace curbside
