// Planning time per level over the whole level table, with the first and the largest vehicle;
// the counters give the median and the worst level in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/gameplay/path_planner.h"
#include "tests/content/garage_vehicles.h"

namespace curbside {
namespace {

// Each iteration plans every course once, so the benchmark's own time is for the whole table; the
// per-level figures come from a separate clock around each plan.
void planEveryLevel(benchmark::State& state) {
  std::string error;
  const auto table = testing::levelTable(CURBSIDE_CONTENT_DIR, error);
  const auto vehicles = testing::garageVehicles(CURBSIDE_CONTENT_DIR, error);
  if (!table || vehicles.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const PlannerVehicle& vehicle =
      state.range(0) == 0 ? vehicles.front().planner : testing::largest(vehicles)->planner;
  // Gathered before the loop, so that reading the courses is not counted as planning time.
  const std::vector<LevelCourse> courses = testing::allCourses(*table);
  std::vector<double> worst(courses.size(), 0), total(courses.size(), 0);
  int failures = 0, rounds = 0;
  for (auto _ : state) {
    ++rounds;
    for (std::size_t i = 0; i < courses.size(); ++i) {
      const LevelCourse& course = courses[i];
      const auto begin = std::chrono::steady_clock::now();
      const PlanResult result = planWithFallback(course, vehicle, course.start);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
              .count();
      benchmark::DoNotOptimize(result.path.length);
      if (!result.found) ++failures;
      // The slowest round is kept for each level, while the total feeds its mean: rounds of 2, 3
      // and 7 ms give a worst of 7 and a mean of 4.
      worst[i] = std::max(worst[i], ms);
      total[i] += ms;
    }
  }
  std::vector<double> mean(total.size());
  for (std::size_t i = 0; i < total.size(); ++i) mean[i] = total[i] / std::max(rounds, 1);
  std::vector<double> sorted = mean;
  // Only the middle element needs its sorted place; with an even count it is the upper of the two
  // middle ones, index 2 of 4.
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  state.counters["median_ms"] = sorted[sorted.size() / 2];
  state.counters["worst_ms"] = *std::max_element(worst.begin(), worst.end());
  // The index counts from 0, hence the 1 added; on a tie the earliest level is reported.
  state.counters["worst_level"] =
      static_cast<double>(std::max_element(worst.begin(), worst.end()) - worst.begin() + 1);
  // Failures add up over the rounds: 10 in 5 rounds is 2 levels.
  state.counters["unsolved"] = failures / std::max(rounds, 1);
}
BENCHMARK(planEveryLevel)->Arg(0)->Arg(1)->ArgName("largest")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace curbside
