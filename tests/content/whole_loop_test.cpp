// The whole loop from a fresh install, every step a tap on the real widgets: consent, splash,
// main menu, garage, level selection, a level driven by autopilot, and back round again.
#include <gtest/gtest.h>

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
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

class WholeLoop : public testing::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // Scene 0 is loaded but no frame is scripted yet, so each test's script starts at the consent
    // question.
    ASSERT_TRUE(launch().scenes().loadNow(0));
  }
  bool levelOpen(int level) {
    // Pages hold 20 levels and count from 1: level 20 gives 19 / 20 + 1 = page 1, and level 21
    // gives 20 / 20 + 1 = page 2.
    GameObject* button = UiSystem::current()->findWidget("Canvas/Levels/Content/Page" +
                                                         std::to_string((level - 1) / 20 + 1) +
                                                         "/Level" + std::to_string(level));
    // A level whose button is not found counts as closed.
    return button && button->getComponent<Button>()->interactable;
  }
};

// Each script piece ends with a line break so that another piece can be appended and its first
// command still stands on its own line.
constexpr char kToTheMainMenu[] = R"({"until_active": "Canvas/Consent/Dialog", "timeout": 1}
{"tap_label": "Yes"}
{"until_scene": "Splash", "timeout": 1}
{"until_scene": "MainMenu", "timeout": 12}
{"frames": 2}
)";

// Starts in the main menu. The label "Play" is tapped twice, first to enter the garage and then,
// once Canvas/Play is active there, to go on to level selection.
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
  // Checked before driving, so that level 2 being open later can only come from the completed run.
  EXPECT_FALSE(levelOpen(2));
  ASSERT_EQ(play(R"({"tap_label": "1"}
{"until_scene": "Main 1", "timeout": 10}
{"autopilot": true, "timeout": 60}
{"until_active": "Canvas/CompletePanel", "timeout": 2})"),
            "");
  ASSERT_EQ(passRewardCards(), "");
  // The interstitial appears after the return to the main menu and is closed before the garage
  // script taps Play.
  ASSERT_EQ(play(R"({"tap_label": "Home"}
{"until_scene": "MainMenu", "timeout": 10}
{"until_active": "HouseAds/Interstitial/Close", "timeout": 2}
{"tap": "HouseAds/Interstitial/Close"}
{"frames": 2}
)" + std::string(kThroughTheGarage)),
            "");
  EXPECT_TRUE(levelOpen(1));
  EXPECT_TRUE(levelOpen(2));
  // Finishing level 1 opens just the next level, not the ones after it.
  EXPECT_FALSE(levelOpen(3));
  EXPECT_EQ(dump()["prefs"]["levelTwo"], 1);
}

TEST_F(WholeLoop, ABoughtVehicleIsTheOneOnTheRoad) {
  // The money is set in the main menu, before the garage scene loads.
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
  // The index counts from 0, so two steps to the right reach index 2, which is Vehicle 3 on the
  // road. Two more steps follow the purchase, and the selection must still be 2 after them.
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
  // Together with the line above, this keeps the car's z strictly between -1 and 1.
  EXPECT_GT(car->transform().position().z, -1.0f);
}

}  // namespace
}  // namespace curbside
