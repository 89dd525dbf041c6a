// A fresh engine over the real content, in a data folder of the test's own, and scripts run on
// it frame by frame as the executable runs them headless.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/scene/engine.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/level_setup.h"
#include "game/vehicle/driving_input.h"

namespace curbside::testing {

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    dataDir_ = std::filesystem::temp_directory_path() /
               ("curbside-content-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir_);
    // The process-wide values a run starts from, whatever an earlier test left.
    TruckSwitchManager::SELECTED_TRUCK = 0;
    PlayerPositionManager::currentLevel = 0;
    DrivingInputs::setAutomation(std::nullopt);
  }
  void TearDown() override {
    DrivingInputs::setAutomation(std::nullopt);
    engine_.reset();
    std::filesystem::remove_all(dataDir_);
  }

  // A fresh engine, on an empty data folder unless it keeps the last run's.
  Engine& launch(bool keepData = false) {
    engine_.reset();
    if (!keepData) std::filesystem::remove_all(dataDir_);
    engine_ = std::make_unique<Engine>(EngineOptions{CURBSIDE_CONTENT_DIR, dataDir_, true});
    installGameLayers(*engine_, true);
    return *engine_;
  }
  bool loadNow(const std::string& scene) {
    const int index = engine_->scenes().buildList().indexOf(scene);
    return index >= 0 && engine_->scenes().loadNow(index);
  }

  // Runs script lines; returns the failure, or empty once they have all run.
  std::string play(const std::string& script, int maxFrames = 60 * 600) {
    std::string error;
    auto runner = ScriptRunner::parse(script, error);
    if (!runner) return error;
    ScriptDriver driver = scriptDriverFor(*engine_);
    for (int frame = 0; frame < maxFrames; ++frame) {
      ScriptRunner::Status s = runner->beforeFrame(*engine_, driver);
      if (s == ScriptRunner::Status::failed) return runner->failure();
      if (s == ScriptRunner::Status::finished) return {};
      engine_->frame(1.0 / 60);
    }
    return "script did not finish";
  }
  nlohmann::json dump() { return ScriptRunner::dumpState(*engine_, scriptDriverFor(*engine_)); }

  std::filesystem::path dataDir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace curbside::testing
