// Every level of the real level table, driven headless by the planning autopilot, completes in its
// time: every level with the first vehicle, every tenth with each of the six, the first thirty at
// a keyboard. The planner also finds a way through every level for the largest vehicle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/scene/engine.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/level_table.h"
#include "game/gameplay/path_planner.h"
#include "game/vehicle/driving_input.h"
#include "tests/content/garage_vehicles.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<LevelTable> courses() {
  std::string error;
  auto table = testing::levelTable(CURBSIDE_CONTENT_DIR, error);
  if (!table) ADD_FAILURE() << error;
  return table;
}

struct Attempt {
  int level;    // one-based
  int vehicle;  // garage slot
  bool keyboard = false;
};

constexpr int kVehicles = 6;
constexpr int kKeyboardLevels = 30;

std::vector<Attempt> attempts() {
  std::vector<Attempt> all;
  auto table = courses();
  if (!table) return all;
  const int levels = static_cast<int>(table->size());
  for (int level = 1; level <= levels; ++level) all.push_back({level, 0});
  for (int level = 10; level <= levels; level += 10)
    for (int vehicle = 1; vehicle < kVehicles; ++vehicle) all.push_back({level, vehicle});
  for (int level = 1; level <= std::min(kKeyboardLevels, levels); ++level)
    all.push_back({level, 0, true});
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
  const std::string script = R"({"autopilot": true, "keyboard": )" +
                             std::string(attempt.keyboard ? "true" : "false") + R"(, "timeout": )" +
                             std::to_string(course->timeLimit + 10) + "}";
  std::string error;
  auto runner = ScriptRunner::parse(script, error);
  ASSERT_TRUE(runner) << error;
  const ScriptDriver driver = scriptDriverFor(*engine_);
  ScriptRunner::Status status = ScriptRunner::Status::running;
  int frame = 0;
  for (; frame < 60 * (course->timeLimit + 20); ++frame) {
    status = runner->beforeFrame(*engine_, driver);
    if (status != ScriptRunner::Status::running) break;
    engine_->frame(1.0 / 60);
  }
  EXPECT_EQ(status, ScriptRunner::Status::finished) << runner->failure();
  // The level generator sets its limits from these: one "level seconds" line per drive, or
  // "level unfinished" for one that did not finish.
  if (const char* times = std::getenv("CURBSIDE_AUTOPILOT_TIMES"); times) {
    std::ofstream out(times, std::ios::app);
    out << attempt.level << " ";
    if (status == ScriptRunner::Status::finished)
      out << static_cast<float>(frame) / 60 << "\n";
    else
      out << "unfinished\n";
  }
  std::cout << "level " << attempt.level << ", vehicle " << attempt.vehicle + 1
            << (attempt.keyboard ? " at the keyboard" : "") << ": " << frame / 60.0 << " s of "
            << course->timeLimit << " s\n";
}

// A level with no way to its goal for the largest vehicle is refused by name.
TEST(PlannerLevels, EveryLevelHasAWayForTheLargestVehicle) {
  std::string error;
  const auto vehicles = testing::garageVehicles(CURBSIDE_CONTENT_DIR, error);
  ASSERT_FALSE(vehicles.empty()) << error;
  const testing::GarageVehicle* largest = testing::largest(vehicles);
  auto table = courses();
  ASSERT_TRUE(table);
  std::string refused;
  for (std::size_t i = 0; i < table->size(); ++i) {
    const LevelCourse& course = *table->course(static_cast<std::int32_t>(i));
    const PlanResult result = planWithFallback(course, largest->planner, course.start);
    if (!result.found) refused += "level " + std::to_string(i + 1) + ": " + result.why + "\n";
  }
  EXPECT_EQ(refused, "") << "no way for the " << largest->data << ":\n" << refused;
}

INSTANTIATE_TEST_SUITE_P(Courses, AutopilotLevels, ::testing::ValuesIn(attempts()),
                         [](const ::testing::TestParamInfo<Attempt>& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.keyboard
                                       ? std::string("Keyboard")
                                       : "Vehicle" + std::to_string(info.param.vehicle));
                         });

}  // namespace
}  // namespace curbside
