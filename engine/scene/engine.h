// Engine: owns every runtime service and runs the frame loop in its fixed order:
//   1 input, 2 scene switch, 3 starts, 4 fixed steps (fixed hooks, physics, contacts),
//   5 updates, 6 delayed calls then routines, 7 late updates, 8 render, 9 destruction and
//   scheduling of a requested load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/asset.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/scene_service.h"
#include "engine/scene/world.h"
#include "engine/store/pref_database.h"
#include "engine/store/pref_store.h"

namespace curbside {

// A layer that takes part in the frame: input, physics, audio, rendering, fetch delivery.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void beginFrame() {}                   // step 1
  virtual void fixedStep(double /*seconds*/) {}  // step 4, after the fixed hooks
  virtual void render() {}                       // step 8
  virtual void endFrame() {}                     // step 9, after destruction
  virtual void onPause(bool /*paused*/) {}
};

// Which frame steps a system type overrides, found like a component's hooks: the frame walks
// only the systems that do something in a step.
enum SystemStepBits : std::uint32_t {
  kStepBeginFrame = 1u << 0,
  kStepFixedStep = 1u << 1,
  kStepRender = 1u << 2,
  kStepEndFrame = 1u << 3,
  kStepAll = kStepBeginFrame | kStepFixedStep | kStepRender | kStepEndFrame,
};

template <class T>
std::uint32_t systemStepsOf() {
  std::uint32_t mask = 0;
  if (overrides(&T::beginFrame, &EngineSystem::beginFrame)) mask |= kStepBeginFrame;
  if (overrides(&T::fixedStep, &EngineSystem::fixedStep)) mask |= kStepFixedStep;
  if (overrides(&T::render, &EngineSystem::render)) mask |= kStepRender;
  if (overrides(&T::endFrame, &EngineSystem::endFrame)) mask |= kStepEndFrame;
  return mask;
}

struct EngineOptions {
  // Holds build.json, scenes/ and prefabs/; empty for engines built entirely in code.
  std::filesystem::path contentDir;
  // Where the store file lives; empty keeps the store in memory only.
  std::filesystem::path dataDir;
  // No window and no sound device; also seeds the random stream so runs repeat exactly.
  bool headless = true;
};

class Engine {
 public:
  static constexpr std::uint32_t kHeadlessSeed = 20261222;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that is running now; an engine error if there is none.
  static Engine& current();
  static bool exists();

  World& world() { return *world_; }
  Clock& clock() { return clock_; }
  SceneService& scenes() { return *scenes_; }
  AssetLibrary& assets() { return assets_; }
  PrefDatabase& prefs() { return *prefs_; }
  const EngineOptions& options() const { return options_; }

  template <class T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    // Handed over as a base type, the steps it overrides are not known: it takes part in all.
    const std::uint32_t steps = typeid(ref) == typeid(T) ? systemStepsOf<T>() : kStepAll;
    if (steps & kStepBeginFrame) beginFrameSystems_.push_back(&ref);
    if (steps & kStepFixedStep) fixedStepSystems_.push_back(&ref);
    if (steps & kStepRender) renderSystems_.push_back(&ref);
    if (steps & kStepEndFrame) endFrameSystems_.push_back(&ref);
    systems_.push_back(std::move(system));
    foundSystems_.clear();
    return ref;
  }
  // Remembered by type once found (components ask every frame, and a cast across shared
  // libraries compares type names).
  template <class T>
  T* findSystem() const {
    const std::type_info* type = &typeid(T);
    for (const auto& [known, system] : foundSystems_)
      if (known == type) return static_cast<T*>(system);
    T* found = nullptr;
    for (auto& s : systems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    foundSystems_.emplace_back(type, found);
    return found;
  }

  // One frame of the given real duration (capped at 1/3 s).
  void frame(double unscaledSeconds);
  void runFrames(int count, double unscaledSeconds = 1.0 / 60.0);
  // Runs frames until the condition holds or the frame budget runs out; true if it held.
  bool runUntil(const std::function<bool()>& condition, int maxFrames,
                double unscaledSeconds = 1.0 / 60.0);

  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Focus loss and return; pausing saves the store.
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // Runs quit hooks and saves the store; once.
  void shutdown();

 private:
  EngineOptions options_;
  Clock clock_;
  GameClock::Binding clockBinding_;
  std::unique_ptr<PrefDatabase> prefs_;
  std::optional<PrefStore::Binding> prefsBinding_;
  AssetLibrary assets_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneService> scenes_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  // The systems each step calls, in the order they were added.
  std::vector<EngineSystem*> beginFrameSystems_, fixedStepSystems_, renderSystems_,
      endFrameSystems_;
  // Types already looked up and what they found (null included); cleared when a system comes.
  // The pointers are each type's own (a system may be found by an interface it implements).
  mutable std::vector<std::pair<const std::type_info*, void*>> foundSystems_;
  Engine* previous_ = nullptr;
  bool quitRequested_ = false;
  bool paused_ = false;
  bool shutDown_ = false;
};

}  // namespace curbside
