// The OpenAL Soft backend and the choice between it and silence.
#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/audio/recording_backend.h"
#include "engine/core/log.h"

namespace curbside {
namespace {

// Plays voices through OpenAL, with one source per voice and one buffer shared by the voices that
// play the same clip. A voice id leads through a map to its source; setClip() finds or uploads the
// buffer and attaches it, after which play, pause and the queries act on the source. Voices own
// their clips while the buffer table only watches them, so a buffer can be deleted once its clip
// has expired. Since the current context is shared by the whole process, use() has to run before
// the source, buffer and listener calls.
std::string hexCode(int code) {
  char text[16];
  // Pads to at least four digits, so 40963 becomes "0xa003". A 32-bit value needs at most 11
  // characters with the prefix and the terminator, which fits.
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(code));
  return text;
}

}  // namespace

// Holds the OpenAL state, keeping the AL headers out of the class's own header. It has no
// destructor of its own: ~OpenAlBackend() frees the handles.
struct OpenAlBackend::Impl {
  struct Voice {
    ALuint source = 0;  // 0 when the device ran out of sources: the voice stays mute
    std::shared_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::map<VoiceId, Voice> voices;
  // Keyed by address without owning the clip. The weak pointer in the entry tells whether the clip
  // at that address is still the one that was uploaded.
  std::unordered_map<const AudioClip*, Buffer> buffers;
  VoiceId nextId = 1;
  float masterVolume = 1.0f;
  bool warnedNoSource = false;

  // Several backends may live at once (one per Engine), so each call makes its context current.
  void use() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  // Gives null both for an unknown id and for a voice without a source, so callers need one check
  // and never pass source 0 to OpenAL.
  const Voice* find(VoiceId id) const {
    auto it = voices.find(id);
    return it == voices.end() || it->second.source == 0 ? nullptr : &it->second;
  }
  Voice* find(VoiceId id) { return const_cast<Voice*>(std::as_const(*this).find(id)); }

  ALint state(const Voice& v) const {
    // Starts as AL_INITIAL so that a failed query reads as neither playing nor paused.
    ALint s = AL_INITIAL;
    alGetSourcei(v.source, AL_SOURCE_STATE, &s);
    return s;
  }

  // A voice holds its clip, so an expired clip's buffer is attached to no source any more.
  void releaseUnusedBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    // Must come before the lookup: a new clip may sit at the address of a dead one and would
    // otherwise be given the old sound.
    releaseUnusedBuffers();
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) return it->second.buffer;
    // Counts whole frames only, at two bytes a sample: 5 stereo samples make 2 frames and 8 bytes,
    // leaving the odd sample out. One second of stereo at 44100 is 176400 bytes.
    const std::size_t bytes = clip->frameCount() * static_cast<std::size_t>(clip->channels) * 2;
    if (bytes == 0 || bytes > static_cast<std::size_t>(std::numeric_limits<ALsizei>::max()) ||
        (clip->channels != 1 && clip->channels != 2)) {
      return 0;
    }
    // Clears any earlier error, which the check after the upload would otherwise blame on this
    // clip.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip->samples.data(), static_cast<ALsizei>(bytes),
                 clip->sampleRate);
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
      Log::warning("Audio: cannot load clip '" + clip->name + "' into OpenAL (error " +
                   hexCode(error) + "); it plays silent");
      // Harmless if alGenBuffers itself failed, as OpenAL ignores buffer 0 here. The failure is
      // not remembered, so another voice given this clip tries again.
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers.emplace(clip.get(), Buffer{clip, buffer});
    return buffer;
  }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(std::string& whyNot) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    whyNot = "no audio output device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr) {
    // The error has to be read while the device is still open.
    whyNot = "the audio device gave no OpenAL context (error " + hexCode(alcGetError(device)) + ")";
    alcCloseDevice(device);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->device = device;
  impl->context = context;
  impl->use();
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

// The order matters: a buffer attached to a source cannot be deleted, so sources go first, and a
// device closes only after its context is destroyed. The context is made non-current before that;
// another live backend sets its own again at its next use().
OpenAlBackend::~OpenAlBackend() {
  impl_->use();
  for (auto& [id, v] : impl_->voices) {
    if (v.source != 0) alDeleteSources(1, &v.source);
  }
  for (auto& [clip, b] : impl_->buffers) alDeleteBuffers(1, &b.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

// Hands out an id even when no source is left. Such a voice ignores settings and play, but must
// still be destroyed to leave the map.
VoiceId OpenAlBackend::createVoice() {
  impl_->use();
  Impl::Voice v;
  alGetError();
  alGenSources(1, &v.source);
  if (alGetError() != AL_NO_ERROR) {
    v.source = 0;
    if (!impl_->warnedNoSource) {
      Log::warning("Audio: the device has no more sources; new voices stay silent");
      impl_->warnedNoSource = true;
    }
  } else {
    // Game sounds are not placed in space: relative to the listener, at its position.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // No rolloff means distance never lowers the gain.
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  const VoiceId id = impl_->nextId++;
  impl_->voices.emplace(id, std::move(v));
  return id;
}

void OpenAlBackend::destroyVoice(VoiceId id) {
  // Searches the map directly because find() hides voices without a source, which would then never
  // be erased.
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  impl_->use();
  if (it->second.source != 0) {
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
  }
  // Dropping the voice's hold on its clip comes first; only then can the purge see the clip as
  // expired.
  impl_->voices.erase(it);
  impl_->releaseUnusedBuffers();
}

// Giving a voice the clip it already has leaves playback untouched. Gain, pitch and looping belong
// to the source and survive a change of clip.
void OpenAlBackend::setClip(VoiceId id, std::shared_ptr<const AudioClip> clip) {
  Impl::Voice* v = impl_->find(id);
  if (v == nullptr || v->clip == clip) return;
  impl_->use();
  alSourceStop(v->source);
  alSourcei(v->source, AL_BUFFER, 0);  // a buffer cannot change under a playing source
  // Replacing the old clip before bufferFor() lets the purge there free its buffer if this was the
  // last holder; the source was detached above, so the deletion is allowed.
  v->clip = std::move(clip);
  v->buffer = v->clip ? impl_->bufferFor(v->clip) : 0;
  if (v->buffer != 0) alSourcei(v->source, AL_BUFFER, static_cast<ALint>(v->buffer));
  // bufferFor() was not called for a null clip, so the purge is done here.
  if (!v->clip) impl_->releaseUnusedBuffers();
}

void OpenAlBackend::setVolume(VoiceId id, float volume) {
  if (Impl::Voice* v = impl_->find(id)) {
    impl_->use();
    alSourcef(v->source, AL_GAIN, clampVolume(volume));
  }
}

void OpenAlBackend::setPitch(VoiceId id, float pitch) {
  if (Impl::Voice* v = impl_->find(id)) {
    impl_->use();
    alSourcef(v->source, AL_PITCH, clampPitch(pitch));
  }
}

void OpenAlBackend::setLoop(VoiceId id, bool loop) {
  if (Impl::Voice* v = impl_->find(id)) {
    impl_->use();
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
}

void OpenAlBackend::play(VoiceId id) {
  Impl::Voice* v = impl_->find(id);
  if (v == nullptr || v->buffer == 0) return;
  impl_->use();
  alSourceRewind(v->source);  // a paused source would otherwise resume instead of restarting
  alSourcePlay(v->source);
}

void OpenAlBackend::stop(VoiceId id) {
  if (Impl::Voice* v = impl_->find(id)) {
    impl_->use();
    alSourceStop(v->source);
  }
}

void OpenAlBackend::pause(VoiceId id) {
  Impl::Voice* v = impl_->find(id);
  if (v == nullptr) return;
  impl_->use();
  if (impl_->state(*v) == AL_PLAYING) alSourcePause(v->source);
}

void OpenAlBackend::unpause(VoiceId id) {
  Impl::Voice* v = impl_->find(id);
  if (v == nullptr) return;
  impl_->use();
  // Without this check a stopped voice would start from the beginning.
  if (impl_->state(*v) == AL_PAUSED) alSourcePlay(v->source);
}

bool OpenAlBackend::isPlaying(VoiceId id) const {
  const Impl::Voice* v = impl_->find(id);
  if (v == nullptr) return false;
  impl_->use();
  return impl_->state(*v) == AL_PLAYING;
}

bool OpenAlBackend::isPaused(VoiceId id) const {
  const Impl::Voice* v = impl_->find(id);
  if (v == nullptr) return false;
  impl_->use();
  return impl_->state(*v) == AL_PAUSED;
}

double OpenAlBackend::playbackPosition(VoiceId id) const {
  const Impl::Voice* v = impl_->find(id);
  if (v == nullptr) return 0.0;
  impl_->use();
  const ALint s = impl_->state(*v);
  // A voice that has stopped or never started reports 0, not a leftover offset.
  if (s != AL_PLAYING && s != AL_PAUSED) return 0.0;
  ALfloat seconds = 0.0f;
  alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void OpenAlBackend::setMasterVolume(float volume) {
  impl_->use();
  impl_->masterVolume = clampVolume(volume);
  // The listener's gain scales every source in this context, so voices keep their own volumes.
  alListenerf(AL_GAIN, impl_->masterVolume);
}

float OpenAlBackend::masterVolume() const {
  return impl_->masterVolume;
}

void OpenAlBackend::advance(double) {
  impl_->use();
  impl_->releaseUnusedBuffers();
}

std::string OpenAlBackend::deviceName() const {
  const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
  // Building a std::string from a null pointer is undefined, hence the empty fallback.
  return name != nullptr ? name : "";
}

std::size_t OpenAlBackend::bufferCount() const {
  return impl_->buffers.size();
}

// Never returns null: without a device the caller gets the silent backend, which still tracks
// voice state.
std::unique_ptr<AudioBackend> makeAudioBackend(bool wantDevice) {
  if (!wantDevice) {
    Log::info("Audio is silent: no sound device requested");
    return std::make_unique<RecordingAudioBackend>();
  }
  std::string whyNot;
  if (auto backend = OpenAlBackend::open(whyNot)) {
    Log::info("Audio plays through OpenAL device '" + backend->deviceName() + "'");
    return backend;
  }
  Log::info("Audio is silent: " + whyNot);
  return std::make_unique<RecordingAudioBackend>();
}

}  // namespace curbside
