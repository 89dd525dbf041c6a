// Costs of the scene runtime: per-frame dispatch, loading scene files, destroying many objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/type_registry.h"
#include "plain_calls.h"

namespace curbside {
namespace {

// Its update() does nothing, so the benchmarks measure what the runtime spends around each
// behaviour, not work inside one.
class EmptyUpdate : public Behaviour {
 public:
  void update() override {}
};

// The baseline: the same number of virtual calls through a plain array of objects whose type
// the compiler cannot see here (plain_calls.cpp), so every call is a real indirect call.
void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<bench::PlainCallee>> items =
      bench::makePlainCallees(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (auto& item : items) item->update();
    // Makes the compiler assume memory was read and written, so it cannot drop or merge work
    // between iterations.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(10000);

void BM_UpdateDispatch(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < state.range(0); ++i) GameObject::create("B").addComponent<EmptyUpdate>();
  engine.frame(1.0 / 60.0);  // everything has started
  for (auto _ : state) {
    // Calls the update pass on its own; BM_WholeFrame times frame() with the same objects, so the
    // gap between the two is the rest of a frame.
    engine.world().runUpdates();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

void BM_WholeFrame(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < state.range(0); ++i) GameObject::create("B").addComponent<EmptyUpdate>();
  for (auto _ : state) engine.frame(1.0 / 60.0);
}
BENCHMARK(BM_WholeFrame)->Arg(10000);

// One root with `count` children, each with two children of its own.
std::string generatedScene(int count) {
  // Each pass below adds a car and its two wheels, so with the root the scene holds 3 * count + 1
  // objects: 7501 for a count of 2500.
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    // nlohmann turns a braced list into an object only when every item is a pair starting with a
    // string, so {-1, 0, 0} becomes an array.
    nlohmann::json leafA = {{"name", "Wheel L"}, {"position", {-1, 0, 0}}};
    nlohmann::json leafB = {{"name", "Wheel R"}, {"position", {1, 0, 0}}};
    children.push_back({{"name", "Car " + std::to_string(i)},
                        {"position", {i * 2.0, 0, 0}},
                        {"rotation", {0, 90, 0}},
                        {"children", {leafA, leafB}}});
  }
  nlohmann::json root = {{"name", "Traffic"}, {"children", children}};
  return nlohmann::json{{"objects", {root}}}.dump();
}

// Parses the same text as BM_LoadSceneFile at the same sizes, which shows how much of a load is
// JSON parsing alone.
void BM_ParseOnly(benchmark::State& state) {
  std::string text = generatedScene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  // Complexity() fits the times against this N, which counts cars, not objects.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseOnly)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_LoadSceneFile(benchmark::State& state) {
  std::string text = generatedScene(static_cast<int>(state.range(0)));
  Log::setConsoleEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    state.ResumeTiming();
    if (!engine->scenes().loadFromText(text, "generated")) state.SkipWithError("load failed");
    state.PauseTiming();
    // Destroyed by hand while the timer is paused; left to the end of the scope, the teardown
    // would run after ResumeTiming() and count as loading.
    engine.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadSceneFile)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Destroys nine in ten of `count` objects in one frame.
void BM_DestroyNineInTen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    std::vector<GameObject*> objects;
    for (int i = 0; i < count; ++i) {
      GameObject& o = GameObject::create("Cone");
      o.addComponent<EmptyUpdate>();
      objects.push_back(&o);
    }
    engine->frame(1.0 / 60.0);
    state.ResumeTiming();
    // Survivors are spread evenly through the creation order: of 5000 objects, indices 0, 10, 20
    // and so on stay, 500 in all, and 4500 go.
    for (int i = 0; i < count; ++i)
      if (i % 10 != 0) engine->world().destroy(*objects[i]);
    // Flushed inside the timed part, so the removal work left in the queue is measured too.
    engine->world().flushDestroyQueue();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  // N is the number of objects created, not the nine tenths destroyed.
  state.SetComplexityN(count);
}
BENCHMARK(BM_DestroyNineInTen)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace curbside
