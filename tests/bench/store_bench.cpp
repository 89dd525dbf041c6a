// How long save() takes to commit 200 changed keys of mixed types to a real file (goal: < 10 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/pref_database.h"

namespace curbside {
namespace {

void saveTwoHundredChangedKeys(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "curbside-store-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    PrefDatabase db = PrefDatabase::open(fs::path(folder) / PrefDatabase::kFileName);
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) keys.push_back("level" + std::to_string(i));
    std::int32_t round = 0;
    for (auto _ : state) {
      state.PauseTiming();
      ++round;
      for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) db.setInt(keys[i], round * 1000 + i);
        if (i % 3 == 1) db.setFloat(keys[i], round + i / 8.0f);
        if (i % 3 == 2) db.setString(keys[i], "2024-06-01 12:00:" + std::to_string(round % 60));
      }
      state.ResumeTiming();
      if (!db.save()) state.SkipWithError("save failed");
    }
  }
  fs::remove_all(folder);
}

BENCHMARK(saveTwoHundredChangedKeys)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace curbside
