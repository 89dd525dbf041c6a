// Every level of the real level table, driven headless by the autopilot, completes in its time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/scene/engine.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/level_table.h"
#include "game/vehicle/driving_input.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

const fs::path kCourses = fs::path(CURBSIDE_CONTENT_DIR) / "levels" / "courses.json";

std::shared_ptr<LevelTable> courses() {
  std::string error;
  std::ifstream in(kCourses);
  auto table = LevelTable::fromJson(nlohmann::json::parse(in, nullptr, false), kCourses, error);
  if (!table) ADD_FAILURE() << error;
  return table;
}

struct Attempt {
  int level;    // one-based
  int vehicle;  // garage slot
};

std::vector<Attempt> attempts() {
  std::vector<Attempt> all;
  if (auto table = courses())
    for (std::size_t i = 0; i < table->levels.size(); ++i)
      all.push_back({static_cast<int>(i) + 1, 0});
  all.push_back({2, 5});  // the sports car: the fastest, on a level with turns
  return all;
}

class AutopilotLevels : public ::testing::TestWithParam<Attempt> {
 protected:
  void SetUp() override {
    registerAllTypes();
    dataDir_ = fs::temp_directory_path() /
               ("curbside-autopilot-" + std::to_string(::getpid()) + "-" +
                std::to_string(GetParam().level) + "-" + std::to_string(GetParam().vehicle));
    fs::remove_all(dataDir_);
    TruckSwitchManager::SELECTED_TRUCK = GetParam().vehicle;
    DrivingInputs::setAutomation(std::nullopt);
  }
  void TearDown() override {
    engine_.reset();
    DrivingInputs::setAutomation(std::nullopt);
    fs::remove_all(dataDir_);
  }

  fs::path dataDir_;
  std::unique_ptr<Engine> engine_;
};

TEST_P(AutopilotLevels, CompletesWithinTheTimeLimit) {
  const Attempt attempt = GetParam();
  auto table = courses();
  ASSERT_TRUE(table);
  const LevelCourse* course = table->course(attempt.level - 1);
  ASSERT_TRUE(course);
  engine_ = std::make_unique<Engine>(EngineOptions{CURBSIDE_CONTENT_DIR, dataDir_, true});
  installGameLayers(*engine_, true);
  ASSERT_TRUE(startAtLevel(*engine_, attempt.level));
  // The level's own countdown fails the attempt first when the limit passes.
  const std::string script =
      R"({"autopilot": true, "timeout": )" + std::to_string(course->timeLimit + 10) + "}";
  std::string error;
  auto runner = ScriptRunner::parse(script, error);
  ASSERT_TRUE(runner) << error;
  const ScriptDriver driver = scriptDriverFor(*engine_);
  ScriptRunner::Status status = ScriptRunner::Status::running;
  int frames = 0;
  for (; frames < 60 * (course->timeLimit + 20); ++frames) {
    status = runner->beforeFrame(*engine_, driver);
    if (status != ScriptRunner::Status::running) break;
    engine_->frame(1.0 / 60);
  }
  EXPECT_EQ(status, ScriptRunner::Status::finished) << runner->failure();
  // The level generator sets its limits from these: one "level seconds" line per level driven.
  if (const char* times = std::getenv("CURBSIDE_AUTOPILOT_TIMES");
      times && status == ScriptRunner::Status::finished && attempt.vehicle == 0) {
    std::ofstream out(times, std::ios::app);
    out << attempt.level << " " << static_cast<float>(frames) / 60 << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Courses, AutopilotLevels, ::testing::ValuesIn(attempts()),
                         [](const ::testing::TestParamInfo<Attempt>& info) {
                           return "Level" + std::to_string(info.param.level) + "Vehicle" +
                                  std::to_string(info.param.vehicle);
                         });

}  // namespace
}  // namespace curbside
