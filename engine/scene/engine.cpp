// The frame loop and the wiring of the engine's services.
#include "engine/scene/engine.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/prefab.h"

namespace curbside {
namespace {

// Builds the engine's services, drives them through each frame and takes them down again. The
// constructor opens the store, creates the world and scene service and installs the prefab loader;
// frame() then passes control between the clock, systems, scenes and world in a fixed order.
// runningEngine points at the newest engine, and each engine remembers the one it replaced, so
// nested engines must be destroyed in reverse order of creation.
Engine* runningEngine = nullptr;

// With no content folder the list is empty without an error; a failed load is logged and also
// yields an empty list.
BuildList loadBuildList(const std::filesystem::path& contentDir) {
  BuildList list;
  if (contentDir.empty()) return list;
  std::filesystem::path file = contentDir / "build.json";
  std::string error;
  if (auto loaded = BuildList::load(file, error)) return *loaded;
  Log::error(error);
  return list;
}

std::unique_ptr<PrefDatabase> openStore(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return std::make_unique<PrefDatabase>(PrefDatabase::inMemory());
  return std::make_unique<PrefDatabase>(PrefDatabase::open(dataDir / PrefDatabase::kFileName));
}

}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), clockBinding_(clock_), prefs_(openStore(options_.dataDir)) {
  prefsBinding_.emplace(*prefs_);
  world_ = std::make_unique<World>(clock_);
  scenes_ = std::make_unique<SceneService>(*world_, assets_, loadBuildList(options_.contentDir));
  scenes_->onSceneSwitched = [this] { prefs_->save(); };

  // Prefabs load on first use from the content folder, each from its own file.
  std::filesystem::path prefabDir = options_.contentDir / "prefabs";
  // Names of the prefabs being loaded now, shared across nested calls of the loader. If A holds B
  // and B holds A, the list is [A, B] when A is asked for again, and that request fails instead of
  // recursing forever.
  auto loading = std::make_shared<std::vector<std::string>>();
  assets_.setLoader<Prefab>([this, prefabDir, loading](const std::string& name,
                                                       std::string& why) -> std::shared_ptr<Asset> {
    if (auto problem = assetNameProblem(name)) {
      why = *problem;
      return nullptr;
    }
    if (options_.contentDir.empty()) {
      why = "there is no content folder to load prefabs from";
      return nullptr;
    }
    if (std::find(loading->begin(), loading->end(), name) != loading->end()) {
      why = "the prefab contains itself";
      return nullptr;
    }
    loading->push_back(name);
    SceneBuilder builder(prefabDir / (name + ".json"), &assets_, scenes_->prefabLookup());
    bool ok = builder.buildAll();
    // Popped before the result is checked, so a prefab that failed to build can be requested
    // again.
    loading->pop_back();
    if (!ok) {
      why = builder.errors().empty() ? "cannot load" : builder.errors().front();
      return nullptr;
    }
    auto prefab = std::make_shared<Prefab>();
    prefab->tree = builder.take();
    if (prefab->tree.roots.size() != 1) {
      why = "a prefab file holds exactly one root object";
      return nullptr;
    }
    return prefab;
  });

  // Headless runs replay exactly: the same seed every time.
  if (options_.headless) Random::seed(kHeadlessSeed);

  previous_ = runningEngine;
  runningEngine = this;
}

Engine::~Engine() {
  prefs_->save();
  // Objects go before the services their components may still reach.
  scenes_.reset();
  world_.reset();
  // The step lists and the lookup cache hold plain pointers to objects that systems_ owns, so they
  // are emptied first.
  foundSystems_.clear();
  beginFrameSystems_.clear();
  fixedStepSystems_.clear();
  renderSystems_.clear();
  endFrameSystems_.clear();
  systems_.clear();
  assets_.clear();
  runningEngine = previous_;
}

Engine& Engine::current() {
  if (!runningEngine) throw EngineError("no engine is running");
  return *runningEngine;
}

bool Engine::exists() {
  return runningEngine != nullptr;
}

void Engine::frame(double unscaledSeconds) {
  int fixedSteps = clock_.beginFrame(unscaledSeconds);
  for (EngineSystem* s : beginFrameSystems_) s->beginFrame();
  scenes_->applyPending();
  world_->runStarts();
  for (int i = 0; i < fixedSteps; ++i) {
    clock_.beginFixedStep();
    world_->runFixedUpdates();
    for (EngineSystem* s : fixedStepSystems_) s->fixedStep(Clock::kFixedDeltaTime);
    clock_.endFixedStep();
  }
  world_->runUpdates();
  world_->runDelayedCalls();
  world_->runRoutines();
  world_->runLateUpdates();
  for (EngineSystem* s : renderSystems_) s->render();
  world_->flushDestroyQueue();
  for (EngineSystem* s : endFrameSystems_) s->endFrame();
  scenes_->endFrame();
}

void Engine::runFrames(int count, double unscaledSeconds) {
  for (int i = 0; i < count; ++i) frame(unscaledSeconds);
}

bool Engine::runUntil(const std::function<bool()>& condition, int maxFrames,
                      double unscaledSeconds) {
  // The condition is tested before each frame and once after the last: with maxFrames 3, up to
  // four tests around three frames, and with 0 a single test.
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    frame(unscaledSeconds);
  }
  return condition();
}

// Repeating the current state does nothing, so systems get onPause only on a real change.
void Engine::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (auto& s : systems_) s->onPause(paused);
  if (paused) prefs_->save();
}

void Engine::shutdown() {
  if (shutDown_) return;
  // Set before the hooks run, so a quit hook that calls shutdown() again returns at once. Saving
  // after the hooks keeps what they wrote to the store.
  shutDown_ = true;
  world_->runApplicationQuit();
  prefs_->save();
}

}  // namespace curbside
