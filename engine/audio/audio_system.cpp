// AudioSystem: the backend's owner and frame clock, and the clip loader.
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"

namespace curbside {
namespace {

// Turns clip names into decoded assets and drives the backend once a frame. installAudio() gives
// the engine a loader that searches a fixed list of folders, then adds the system that owns the
// backend. Sources enlist themselves in the shared state, and endFrame() syncs them before it
// advances the backend. The system holds the only lasting count on that state, so destroying it
// cuts every source off.
std::shared_ptr<Asset> loadClip(const std::vector<std::filesystem::path>& folders,
                                const std::string& name, std::string& why) {
  if (auto problem = assetNameProblem(name)) {
    why = *problem;
    return nullptr;
  }
  if (folders.empty()) {
    why = "there is no content folder to load audio from";
    return nullptr;
  }
  for (const std::filesystem::path& folder : folders) {
    // Folder order outranks extension: click.ogg in the first folder wins over click.wav in the
    // second.
    for (const char* extension : {".wav", ".ogg"}) {
      std::filesystem::path file = folder / (name + extension);
      std::error_code ec;
      // With an error code, a path that cannot be examined counts as absent instead of throwing.
      if (!std::filesystem::exists(file, ec)) continue;
      AudioClipResult result = loadAudioFile(file);
      if (!result) {
        // The first file found decides: if it does not decode, the search ends with its error
        // rather than falling back to another file.
        why = result.error;
        return nullptr;
      }
      return AudioClipAsset::wrap(std::move(result.clip));
    }
  }
  why = (folders.front() / (name + ".wav")).string() + ": no such file, nor " + name + ".ogg";
  // With three folders the text names the first and adds "nor in 2 more folders".
  if (folders.size() > 1)
    why += " (nor in " + std::to_string(folders.size() - 1) + " more folders)";
  return nullptr;
}

}  // namespace

std::shared_ptr<AudioClipAsset> AudioClipAsset::wrap(std::shared_ptr<const AudioClip> clip) {
  auto asset = std::make_shared<AudioClipAsset>();
  // Read before the move below empties the pointer. A null clip gives an unnamed asset of length
  // 0.
  if (clip) asset->name = clip->name;
  asset->clip = std::move(clip);
  return asset;
}

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), shared_(std::make_shared<Shared>()) {
  shared_->backendPtr = std::move(backend);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::endFrame() {
  // By index: a source only leaves the list when it is destroyed, which never happens in sync.
  AudioBackend& backend = shared_->backend();
  for (std::size_t i = 0; i < shared_->sources.size(); ++i) shared_->sources[i]->sync(backend);
  backend.advance(engine_.clock().unscaledDeltaTime());
}

AudioSystem& installAudio(Engine& engine, bool wantDevice,
                          std::vector<std::filesystem::path> extraFolders) {
  // The content's own clips first, then generated ones.
  std::vector<std::filesystem::path> folders;
  if (!engine.options().contentDir.empty())
    folders.push_back(engine.options().contentDir / "audio");
  for (auto& folder : extraFolders) folders.push_back(std::move(folder));
  // The loader owns its folder list, so it does not depend on the AudioSystem. With no folders at
  // all it still runs, and each load fails with a reason.
  engine.assets().setLoader<AudioClipAsset>(
      [folders = std::move(folders)](const std::string& name, std::string& why) {
        return loadClip(folders, name, why);
      });
  return engine.addSystem(std::make_unique<AudioSystem>(engine, makeAudioBackend(wantDevice)));
}

void registerAudioTypes() {
  TypeRegistry::instance().add<AudioSource>("AudioSource");
}

}  // namespace curbside
