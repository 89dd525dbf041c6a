// Loading content/levels/courses.json: the whole file parsed and every course read, against the
// game's way, the text split into courses with only the summaries read, and a course read when
// it is played.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/assets_install.h"
#include "game/gameplay/level_table.h"

namespace curbside {
namespace {

const std::string kFile = std::string(CURBSIDE_CONTENT_DIR) + "/levels/courses.json";

void wholeFile(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    auto doc = readContentJson(kFile, LevelTable::kMaxFileBytes, error);
    auto table = doc ? LevelTable::fromJson(*doc, kFile, error) : nullptr;
    if (!table) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(wholeFile)->Unit(benchmark::kMillisecond);

// Arg 0: summaries only; 1: and the tenth level's course; 2: and every course checked.
void fromText(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    auto text = readContentText(kFile, LevelTable::kMaxFileBytes, error);
    auto table = text ? LevelTable::fromText(std::move(*text), kFile, error) : nullptr;
    if (table && state.range(0) == 1 && !table->course(9)) error = table->courseError(9);
    if (table && state.range(0) == 2 && !table->checkAll(error)) table = nullptr;
    if (!table || !error.empty()) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(fromText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace curbside
