// The whole loop from a fresh install, every step a tap on the real widgets: consent, splash,
// main menu, garage, level selection, a level driven by autopilot, and back round again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/scene/engine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/level_setup.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

class WholeLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    dataDir_ = fs::temp_directory_path() /
               ("curbside-loop-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir_);
    TruckSwitchManager::SELECTED_TRUCK = 0;
    PlayerPositionManager::currentLevel = 0;
    DrivingInputs::setAutomation(std::nullopt);
    engine_ = std::make_unique<Engine>(EngineOptions{CURBSIDE_CONTENT_DIR, dataDir_, true});
    installGameLayers(*engine_, true);
    ASSERT_TRUE(engine_->scenes().loadNow(0));
  }
  void TearDown() override {
    DrivingInputs::setAutomation(std::nullopt);
    engine_.reset();
    fs::remove_all(dataDir_);
  }
  // Runs script lines; returns the failure, or empty on success.
  std::string play(const std::string& script) {
    std::string error;
    auto runner = ScriptRunner::parse(script, error);
    if (!runner) return error;
    ScriptDriver driver = scriptDriverFor(*engine_);
    for (int frame = 0; frame < 60 * 300; ++frame) {
      ScriptRunner::Status s = runner->beforeFrame(*engine_, driver);
      if (s == ScriptRunner::Status::failed) return runner->failure();
      if (s == ScriptRunner::Status::finished) return {};
      engine_->frame(1.0 / 60);
    }
    return "script did not finish";
  }
  bool levelOpen(int level) {
    GameObject* button = UiSystem::current()->findWidget("Canvas/Levels/Content/Page" +
                                                         std::to_string((level - 1) / 20 + 1) +
                                                         "/Level" + std::to_string(level));
    return button && button->getComponent<Button>()->interactable;
  }
  nlohmann::json dump() { return ScriptRunner::dumpState(*engine_, scriptDriverFor(*engine_)); }

  fs::path dataDir_;
  std::unique_ptr<Engine> engine_;
};

constexpr char kToTheMainMenu[] = R"({"until_active": "Canvas/Consent/Dialog", "timeout": 1}
{"tap_label": "Yes"}
{"until_scene": "Splash", "timeout": 1}
{"until_scene": "MainMenu", "timeout": 12}
{"frames": 2}
)";

constexpr char kThroughTheGarage[] = R"({"tap_label": "Play"}
{"until_scene": "shop 1", "timeout": 8}
{"until_active": "Canvas/Play", "timeout": 1}
{"tap_label": "Play"}
{"until_scene": "LevelSelection", "timeout": 5}
{"frames": 2}
)";

TEST_F(WholeLoop, FromAFreshInstallLevelOneOpensLevelTwo) {
  ASSERT_EQ(play(std::string(kToTheMainMenu) + kThroughTheGarage), "");
  EXPECT_TRUE(levelOpen(1));
  EXPECT_FALSE(levelOpen(2));
  ASSERT_EQ(play(R"({"tap_label": "1"}
{"until_scene": "Main 1", "timeout": 10}
{"autopilot": true, "timeout": 60}
{"until_active": "Canvas/CompletePanel", "timeout": 2}
{"tap_label": "Home"}
{"until_scene": "MainMenu", "timeout": 10}
{"until_active": "HouseAds/Interstitial/Close", "timeout": 2}
{"tap": "HouseAds/Interstitial/Close"}
{"frames": 2}
)" + std::string(kThroughTheGarage)),
            "");
  EXPECT_TRUE(levelOpen(1));
  EXPECT_TRUE(levelOpen(2));
  EXPECT_FALSE(levelOpen(3));
  EXPECT_EQ(dump()["prefs"]["levelTwo"], 1);
}

TEST_F(WholeLoop, ABoughtVehicleIsTheOneOnTheRoad) {
  ASSERT_EQ(play(std::string(kToTheMainMenu) + R"({"set_pref": ["PLAYER_CASH", 100000]}
{"tap_label": "Play"}
{"until_scene": "shop 1", "timeout": 8}
{"frames": 2}
{"tap_label": ">"}
{"frames": 2}
{"tap_label": ">"}
{"frames": 2}
{"tap_label": "Buy"}
{"frames": 3}
{"tap_label": ">"}
{"frames": 2}
{"tap_label": ">"}
{"frames": 2}
{"until_active": "Canvas/Play", "timeout": 1}
{"tap_label": "Play"}
{"until_scene": "LevelSelection", "timeout": 5}
{"frames": 2}
{"tap_label": "1"}
{"until_scene": "Main 1", "timeout": 10}
{"frames": 30}
)"),
            "");
  nlohmann::json state = dump();
  EXPECT_EQ(state["statics"]["TruckSwitchManager.SELECTED_TRUCK"], 2);
  bool third = false, other = false;
  for (const auto& path : state["active"]) {
    const std::string p = path;
    third = third || p == "PlayerHolder/Vehicle 3";
    other = other || (p.rfind("PlayerHolder/Vehicle ", 0) == 0 && p.size() == 21 &&
                      p != "PlayerHolder/Vehicle 3");
  }
  EXPECT_TRUE(third);
  EXPECT_FALSE(other);
  VehicleController* car = VehicleKit::findVehicleController();
  ASSERT_TRUE(car);
  EXPECT_EQ(car->gameObject().name, "Vehicle 3");
  // On the level's start marker, not where the scene parked the slots.
  EXPECT_LT(car->transform().position().z, 1.0f);
  EXPECT_GT(car->transform().position().z, -1.0f);
}

}  // namespace
}  // namespace curbside
