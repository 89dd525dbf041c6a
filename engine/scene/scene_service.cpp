// Scene switching: scheduled synchronous loads and frame-by-frame asynchronous ones.
#include "engine/scene/scene_service.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/engine.h"
#include "engine/scene/prefab.h"
#include "engine/scene/world.h"

namespace curbside {

// Switches the world from one scene to another. A synchronous request moves from requested_ to
// scheduled_ in endFrame and is carried out by the next applyPending, while asynchronous loads
// wait in loads_ and advance a stage or more on each applyPending. Both routes end in switchTo,
// which replaces the scene only after its file has built without errors.
SceneService::SceneService(World& world, AssetLibrary& assets, BuildList buildList)
    : world_(world), assets_(assets), buildList_(std::move(buildList)) {}

SceneService& SceneService::current() {
  return Engine::current().scenes();
}

// The returned function captures this, so the service must outlive every builder that holds it.
PrefabLookup SceneService::prefabLookup() {
  return [this](const std::string& name, std::string& why) -> const GameObject* {
    Prefab* prefab = assets_.find<Prefab>(name, &why);
    return prefab ? &prefab->root() : nullptr;
  };
}

int SceneService::resolve(std::string_view name) const {
  int index = buildList_.indexOf(name);
  if (index < 0) Log::error("no scene named \"" + std::string(name) + "\" in the build list");
  return index;
}

bool SceneService::loadScene(std::string_view name) {
  int index = resolve(name);
  return index >= 0 && loadScene(index);
}

bool SceneService::loadScene(int buildIndex) {
  if (!buildList_.at(buildIndex)) {
    Log::error("no scene with build index " + std::to_string(buildIndex));
    return false;
  }
  // Only records the request; a second call in the same frame overwrites the first, so the last
  // one wins.
  requested_ = buildIndex;
  return true;
}

std::shared_ptr<AsyncLoad> SceneService::loadSceneAsync(std::string_view name) {
  int index = resolve(name);
  return index >= 0 ? loadSceneAsync(index) : nullptr;
}

// Nothing is read here: the file is opened by the next applyPending to reach this load. The caller
// and loads_ share the object, so its result can still be read after the service drops it.
std::shared_ptr<AsyncLoad> SceneService::loadSceneAsync(int buildIndex) {
  const BuildEntry* entry = buildList_.at(buildIndex);
  if (!entry) {
    Log::error("no scene with build index " + std::to_string(buildIndex));
    return nullptr;
  }
  auto load = std::make_shared<AsyncLoad>();
  load->name_ = entry->name;
  load->index_ = buildIndex;
  load->builder_ = makeBuilder(buildIndex);
  loads_.push_back(load);
  return load;
}

// Dereferences the build entry unchecked, so callers must have confirmed that the index exists.
std::unique_ptr<SceneBuilder> SceneService::makeBuilder(int index) {
  return std::make_unique<SceneBuilder>(buildList_.at(index)->file, &assets_, prefabLookup());
}

bool SceneService::switchTo(SceneBuilder& builder, const std::string& name, int index,
                            const char* mode) {
  if (!builder.finish()) {
    logLoadErrors(builder);
    return false;
  }
  // Reached only after finish() succeeds, so a broken file leaves the current scene and its index
  // alone. Both values are set before replaceScene and the callback, so code run from either sees
  // the new scene's.
  currentIndex_ = index;
  currentName_ = name;
  Trace::emit("scene_load", {{"name", name}, {"index", index}, {"mode", mode}});
  world_.replaceScene(std::make_unique<Scene>(name, index), builder.take());
  if (onSceneSwitched) onSceneSwitched();
  return true;
}

bool SceneService::loadNow(int buildIndex) {
  const BuildEntry* entry = buildList_.at(buildIndex);
  if (!entry) {
    Log::error("no scene with build index " + std::to_string(buildIndex));
    return false;
  }
  std::unique_ptr<SceneBuilder> builder = makeBuilder(buildIndex);
  if (!builder->parse()) {
    logLoadErrors(*builder);
    return false;
  }
  return switchTo(*builder, entry->name, buildIndex, "sync");
}

// The name doubles as the label in error messages, and the index is stored without being looked up
// in the build list.
bool SceneService::loadFromText(const std::string& text, const std::string& name, int buildIndex) {
  SceneBuilder builder = SceneBuilder::fromText(text, name, &assets_, prefabLookup());
  if (!builder.parse()) {
    logLoadErrors(builder);
    return false;
  }
  return switchTo(builder, name, buildIndex, "sync");
}

void SceneService::applyPending() {
  if (scheduled_ >= 0) {
    // Cleared before loading, so a scene that fails to load is not tried again every frame.
    int index = std::exchange(scheduled_, -1);
    loadNow(index);
  }
  // Uses an index and a copied pointer because a scene switch can run code that starts another
  // load and grows loads_. The stages follow one another without waiting, so a small scene can
  // parse, build and activate in one call.
  for (std::size_t i = 0; i < loads_.size(); ++i) {
    std::shared_ptr<AsyncLoad> load = loads_[i];
    SceneBuilder& builder = *load->builder_;
    if (load->stage_ == AsyncLoad::Stage::parse) {
      if (!builder.parse()) {
        logLoadErrors(builder);
        load->failed_ = true;
        load->stage_ = AsyncLoad::Stage::finished;
        continue;
      }
      load->stage_ = AsyncLoad::Stage::build;
    }
    if (load->stage_ == AsyncLoad::Stage::build) {
      load->progress_ = 0.9f * builder.progress();
      // At 4000 objects a frame, a scene of 10,000 takes three calls: 4000, 4000 and 2000.
      if (builder.buildSome(asyncObjectsPerFrame)) {
        // References are checked now, so a broken file fails before the bar reaches the end.
        if (!builder.finish()) {
          logLoadErrors(builder);
          load->failed_ = true;
          load->stage_ = AsyncLoad::Stage::finished;
          continue;
        }
        load->stage_ = AsyncLoad::Stage::ready;
      }
      load->progress_ = 0.9f * builder.progress();
    }
    if (load->stage_ == AsyncLoad::Stage::ready) {
      load->progress_ = 0.9f;
      // While activation is held the load stays in the ready stage, and this flag is tested again
      // on each call.
      if (load->allowSceneActivation) {
        load->stage_ = AsyncLoad::Stage::finished;
        if (switchTo(builder, load->name_, load->index_, "async")) {
          load->progress_ = 1.0f;
          load->done_ = true;
        } else {
          load->failed_ = true;
        }
      }
    }
  }
  // Finished loads are removed after the loop so that indices stay valid during it.
  std::erase_if(loads_,
                [](const auto& load) { return load->stage_ == AsyncLoad::Stage::finished; });
}

void SceneService::endFrame() {
  // The check keeps a frame without a request from overwriting a switch that is already scheduled.
  if (requested_ >= 0) scheduled_ = std::exchange(requested_, -1);
}

}  // namespace curbside
