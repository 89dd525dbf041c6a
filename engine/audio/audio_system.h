// AudioSystem: the engine's sound layer. It owns the backend, moves it on once a frame, keeps
// every AudioSource's settings in step with its voice, and loads clips from content/audio/.
#pragma once

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/scene/asset.h"
#include "engine/scene/engine.h"

namespace curbside {

class AudioSource;

// A decoded clip as scene files name it: content/audio/<name>.wav, or else <name>.ogg.
class AudioClipAsset : public Asset {
 public:
  std::shared_ptr<const AudioClip> clip;

  double length() const { return clip ? clip->length() : 0.0; }
  static std::shared_ptr<AudioClipAsset> wrap(std::shared_ptr<const AudioClip> clip);
};

class AudioSystem : public EngineSystem {
 public:
  AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;

  AudioBackend& backend() { return shared_->backend(); }
  bool isSilent() const { return shared_->backendPtr->isSilent(); }

  // Step 9, after destruction: sources push what changed during the frame, then the backend moves
  // on by the frame's unscaled time, so a clip started this frame has played for this frame.
  void endFrame() override;

  // What sources hold to reach the backend; it outlives neither the system nor its sources' need.
  struct Shared {
    std::unique_ptr<AudioBackend> backendPtr;
    std::vector<AudioSource*> sources;
    AudioBackend& backend() { return *backendPtr; }
  };
  const std::shared_ptr<Shared>& shared() const { return shared_; }

 private:
  Engine& engine_;
  std::shared_ptr<Shared> shared_;
};

// Adds the audio system with the backend makeAudioBackend(wantDevice) gives (silent when no
// device opens, with one log line), and the loader of AudioClipAsset.
// Clips load by name from content/audio, then from the extra folders (generated clips).
AudioSystem& installAudio(Engine& engine, bool wantDevice,
                          std::vector<std::filesystem::path> extraFolders = {});
// AudioSource; safe to call again.
void registerAudioTypes();

}  // namespace curbside
