// Frame cost of the busiest course, headless: the whole frame (update hooks, physics, trigger
// dispatch) against the time Bullet itself spends stepping the same bodies in those frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/bench/level_attempt.h"

namespace curbside {
namespace {

using bench::Attempt;
using bench::kFrame;

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Whole frames; Bullet's own stepping inside those same frames is timed by the physics layer
// and reported beside them, so both figures come from the same bodies in the same motion.
void BM_GameplayFrame(benchmark::State& state) {
  Attempt attempt("curbside-gameplay-bench");
  PhysicsWorld& physics = *attempt.engine().findSystem<PhysicsWorld>();
  std::int64_t frame = 0;
  double distance = 0;
  const auto bulletBefore = physics.bulletTime();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    attempt.drive(frame++);
    attempt.engine().frame(kFrame);
    distance += std::fabs(attempt.car().speed()) * kFrame;
  }
  const auto wall = std::chrono::steady_clock::now() - start;
  const double bulletNs = static_cast<double>((physics.bulletTime() - bulletBefore).count());
  // The goal's figure: whole frames against Bullet's stepping inside them, in the same run.
  state.counters["x_bullet"] =
      static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()) /
      bulletNs;
  state.SetLabel("level " + std::to_string(attempt.level()) + ", the busiest of all");
  state.counters["bullet_ns_per_frame"] = bulletNs / static_cast<double>(frame);
  state.counters["mean_speed"] = distance / (static_cast<double>(frame) * kFrame);
}
BENCHMARK(BM_GameplayFrame)->Repetitions(5)->ComputeStatistics("min", fastest);

}  // namespace
}  // namespace curbside
