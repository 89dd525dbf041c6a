// What save() costs to commit 200 changed keys of mixed types to a real file: wall time against
// the CPU time of the same saves, and the flushes each save makes (goals: at most 2 flushes a
// save, a median under 5 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/pref_database.h"

// Flushes are counted where SQLite makes them. The program's own fdatasync and fsync come before
// the C library's when the dynamic linker binds SQLite's calls, and each is passed on to the
// kernel as the system call it stands for.
namespace {
std::atomic<long> flushCalls{0};
}
extern "C" int fdatasync(int fd) {
  flushCalls.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
extern "C" int fsync(int fd) {
  flushCalls.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace curbside {
namespace {

double threadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void saveTwoHundredChangedKeys(benchmark::State& state) {
  namespace fs = std::filesystem;
  // Beside the build, on the disk the game's data folder would be on (not a RAM-backed /tmp).
  std::string folder = (fs::current_path() / "curbside-store-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    state.SkipWithError("no folder for the store");
    return;
  }
  // With long strings the log passes its limit every few saves and is folded inside them.
  const std::string padding(static_cast<std::size_t>(state.range(0)), 'p');
  std::vector<double> wall, cpu;
  long flushes = 0, mostFlushes = 0;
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
        if (i % 3 == 2)
          db.setString(keys[i], "2024-06-01 12:00:" + std::to_string(round % 60) + padding);
      }
      const long flushesBefore = flushCalls.load();
      const double cpuBefore = threadSeconds();
      const auto wallBefore = std::chrono::steady_clock::now();
      state.ResumeTiming();
      if (!db.save()) state.SkipWithError("save failed");
      state.PauseTiming();
      wall.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count());
      cpu.push_back(threadSeconds() - cpuBefore);
      const long made = flushCalls.load() - flushesBefore;
      flushes += made;
      mostFlushes = std::max(mostFlushes, made);
      state.ResumeTiming();
    }
  }
  fs::remove_all(folder);
  const double saves = static_cast<double>(wall.size());
  state.counters["flushes/save"] = static_cast<double>(flushes) / saves;
  state.counters["most_flushes"] = static_cast<double>(mostFlushes);
  state.counters["median_wall_ms"] = median(wall) * 1e3;
  state.counters["median_cpu_ms"] = median(cpu) * 1e3;
  state.counters["wall/cpu"] = median(wall) / median(cpu);
}

BENCHMARK(saveTwoHundredChangedKeys)
    ->ArgName("padding")
    ->Arg(0)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace curbside
