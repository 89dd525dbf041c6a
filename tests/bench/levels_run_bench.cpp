// The autopilot through every level in one process, each loaded in turn as the Next button
// loads it: game seconds played against the CPU seconds they took, with level start-up (the
// frames from Next to the autopilot's first drive) and the path planner's own CPU time counted
// apart.
#include <benchmark/benchmark.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runtime.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_clock.h"
#include "game/gameplay/autopilot.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/register_game_types.h"
#include "game/vehicle/driving_input.h"

namespace curbside {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Far past any level's time limit: a level still going then has stuck, and the run moves on.
constexpr long kLevelFrameCap = 60L * 60 * 10;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_AutopilotAllLevels(benchmark::State& state) {
  for (auto _ : state) {
    registerAllTypes();
    resetGameStatics();
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / "curbside-levels-run-bench";
    std::filesystem::remove_all(dataDir);
    DrivingInputs::setAutomation(std::nullopt);
    const double cpuStart = cpuSeconds();
    auto engine = std::make_unique<Engine>(EngineOptions{CURBSIDE_CONTENT_DIR, dataDir, true});
    installGameLayers(*engine, true);
    if (!startAtLevel(*engine, 1)) {
      state.SkipWithError("level 1 does not load");
      return;
    }
    Autopilot& autopilot = *engine->findSystem<Autopilot>();
    autopilot.engage(true);
    long frames = 0, startFrames = 0;
    int completed = 0, notCompleted = 0;
    double startCpu = cpuSeconds() - cpuStart;
    const GameManager* previous = nullptr;  // the controller of the level before
    for (int level = 1; level <= GameManager::kLevelCount; ++level) {
      // Start-up: from the load to the first frame the level's clock runs with a course planned.
      double mark = cpuSeconds();
      long played = 0;
      while (PlayerPositionManager::currentLevel != level - 1 || !GameManager::instance ||
             GameManager::instance.get() == previous || GameClock::timeScale() <= 0 || played < 1) {
        engine->frame(kFrame);
        ++frames, ++startFrames, ++played;
        if (played > kLevelFrameCap) break;
      }
      startCpu += cpuSeconds() - mark;
      for (long f = 0; f < kLevelFrameCap && autopilot.outcome() == Autopilot::Outcome::driving;
           ++f, ++frames)
        engine->frame(kFrame);
      if (autopilot.outcome() == Autopilot::Outcome::completed)
        ++completed;
      else
        ++notCompleted;
      if (level == GameManager::kLevelCount) break;
      previous = GameManager::instance.get();
      // As the level-complete panel's Next button does.
      if (GameManager* game = GameManager::instance.get())
        engine->world().guarded(*game, "nextLevel", [game] { game->nextLevel(); });
    }
    const double cpu = cpuSeconds() - cpuStart;
    const double planning = autopilot.planningSeconds();
    const double gameSeconds = static_cast<double>(frames) * kFrame;
    engine.reset();
    DrivingInputs::setAutomation(std::nullopt);
    std::filesystem::remove_all(dataDir);
    state.counters["levels_completed"] = completed;
    state.counters["levels_not_completed"] = notCompleted;
    state.counters["game_seconds"] = gameSeconds;
    state.counters["cpu_seconds"] = cpu;
    state.counters["times_real_time"] = gameSeconds / cpu;
    // Planning is the autopilot's thinking, not the game's: the game alone, without it.
    state.counters["planner_cpu_seconds"] = planning;
    state.counters["times_real_time_without_planner"] = gameSeconds / (cpu - planning);
    state.counters["startup_cpu_seconds"] = startCpu;
    state.counters["startup_game_seconds"] = static_cast<double>(startFrames) * kFrame;
  }
}
BENCHMARK(BM_AutopilotAllLevels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace curbside
