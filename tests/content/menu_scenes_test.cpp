// The garage and the level selection over the real content: the vehicle models, browsing and
// buying vehicles, opening levels, and the way from the main menu into a level.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/game_runtime.h"
#include "app/script_runner.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/prefab.h"
#include "engine/store/pref_store.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_timer.h"
#include "game/menus/garage.h"
#include "game/progress/cash_balance.h"
#include "game/vehicle/vehicle_data.h"
#include "game/vehicle/vehicle_kit.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// The garage's and the gameplay scene's vehicle slot order.
constexpr const char* kVehicles[] = {"hatchback", "pickup", "van", "suv", "coupe", "sports"};

class MenuScenes : public testing::ContentTest {
 protected:
  // Opens the garage straight from the main menu's Play, with that much cash stored.
  vehicleLockManager* openGarage(int cash) {
    Engine& engine = launch();
    // A player past the first-run grant, holding exactly this cash.
    engine.prefs().setInt("key", 1);
    engine.prefs().setInt(Solaris::kCashKey, cash);
    Solaris::PLAYER_CASH.reload();
    LogCapture log;
    EXPECT_TRUE(loadNow("MainMenu"));
    EXPECT_EQ(play(R"({"frames": 2}
{"tap_label": "Play"}
{"until_scene": "shop 1", "timeout": 5}
{"frames": 2})"),
              "");
    for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::error) << line.text;
    return engine.world().findObjectOfType<vehicleLockManager>();
  }
  // Inactive objects included.
  GameObject* object(const std::string& path) { return UiSystem::current()->findWidget(path); }
  // Opens the level selection on a data folder holding these stored values.
  void openLevelSelection(const std::vector<std::pair<std::string, int>>& stored) {
    Engine& engine = launch();
    for (const auto& [key, value] : stored) engine.prefs().setInt(key, value);
    ASSERT_TRUE(loadNow("LevelSelection"));
    ASSERT_EQ(play(R"({"frames": 2})"), "");
  }
  bool levelOpen(int level) {
    GameObject* button =
        object("Canvas/Levels/Content/Page" + std::to_string((level - 1) / 20 + 1) + "/Level" +
               std::to_string(level));
    return button && button->getComponent<Button>()->interactable;
  }
  bool shown(const std::string& path) {
    GameObject* object = this->object(path);
    return object && object->activeInHierarchy();
  }
};

// Each model stands on its origin with its wheels where the vehicle's tuning puts them, so the
// driving controller can pose them by path; the models carry no physics of their own.
TEST_F(MenuScenes, VehicleModelsPutTheirWheelsWhereTheTuningSays) {
  Engine& engine = launch();
  for (const char* name : kVehicles) {
    SCOPED_TRACE(name);
    std::string error;
    auto data = VehicleData::load(
        fs::path(CURBSIDE_CONTENT_DIR) / "vehicles" / (std::string(name) + ".json"), error);
    ASSERT_TRUE(data) << error;
    Prefab* model = engine.assets().find<Prefab>(std::string("VehicleModel_") + name, &error);
    ASSERT_TRUE(model) << error;
    GameObject& root = model->root();
    EXPECT_FALSE(root.getComponentInChildren<Rigidbody>(true));
    EXPECT_FALSE(root.getComponentInChildren<Collider>(true));
    struct Wheel {
      const char* path;
      float side, end;
    };
    for (Wheel w : {Wheel{"WheelFL", -1, 1}, Wheel{"WheelFR", 1, 1}, Wheel{"WheelRL", -1, -1},
                    Wheel{"WheelRR", 1, -1}}) {
      Transform* wheel = root.transform().find(w.path);
      ASSERT_TRUE(wheel) << w.path;
      const float diameter = 2 * data->wheelRadius;
      EXPECT_NEAR(wheel->localPosition().x, w.side * data->trackWidth / 2, 1e-3) << w.path;
      EXPECT_NEAR(wheel->localPosition().y, data->wheelRadius, 1e-3) << w.path;
      EXPECT_NEAR(wheel->localPosition().z, w.end * data->wheelbase / 2, 1e-3) << w.path;
      EXPECT_NEAR(wheel->localScale().y, diameter, 1e-3) << w.path;
      auto* renderer = wheel->gameObject().getComponent<MeshRenderer>();
      ASSERT_TRUE(renderer) << w.path;
      EXPECT_EQ(renderer->mesh->name, "Wheel") << w.path;
    }
    // Every part has a mesh and a material: a missing one would only show as a hole.
    for (MeshRenderer* part : root.getComponentsInChildren<MeshRenderer>(true)) {
      EXPECT_TRUE(part->mesh) << part->gameObject().name;
      EXPECT_TRUE(part->sharedMaterial) << part->gameObject().name;
    }
  }
}

TEST_F(MenuScenes, PlayOnTheMainMenuOpensTheGarageWithTheFirstVehicleOwned) {
  vehicleLockManager* found = openGarage(0);
  ASSERT_TRUE(found);
  vehicleLockManager& garage = *found;
  EXPECT_EQ(engine_->scenes().currentName(), "shop 1");
  EXPECT_EQ(garage.index, 0);
  EXPECT_TRUE(shown("Turntable/hatchback/NameTag/Name"));
  EXPECT_TRUE(shown("Canvas/Play"));
  EXPECT_FALSE(shown("Canvas/Buy"));
  EXPECT_FALSE(shown("Canvas/Price"));
  EXPECT_EQ(engine_->prefs().getInt("City Hatch", 0), 1);
}

// The arrows walk the list in a ring, and each step shows exactly the chosen model.
TEST_F(MenuScenes, BrowsingTheGarageWrapsAroundBothEnds) {
  struct Case {
    const char* taps;
    int index;
  };
  for (Case c : {Case{"<", 5}, Case{">>>>>>", 0}, Case{"<<>", 5}, Case{">>", 2}}) {
    SCOPED_TRACE(c.taps);
    vehicleLockManager* found = openGarage(0);
    ASSERT_TRUE(found);
    vehicleLockManager& garage = *found;
    std::string script;
    for (const char* tap = c.taps; *tap; ++tap)
      script += std::string(R"({"tap_label": ")") + *tap + "\"}\n{\"frames\": 2}\n";
    ASSERT_EQ(play(script), "");
    EXPECT_EQ(garage.index, c.index);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(shown(std::string("Turntable/") + kVehicles[i]), i == c.index) << kVehicles[i];
    // None but the first is owned on a fresh data folder.
    EXPECT_EQ(shown("Canvas/Buy"), c.index != 0);
    EXPECT_EQ(object("Canvas/Price/Value")->getComponent<Text>()->text,
              std::to_string(garage.cars[c.index].price));
  }
}

TEST_F(MenuScenes, ABoughtVehicleIsPlayedAndReachesTheLevelSelection) {
  vehicleLockManager* found = openGarage(100000);
  ASSERT_TRUE(found);
  vehicleLockManager& garage = *found;
  const int price = garage.cars[2].price;
  ASSERT_EQ(play(R"({"tap_label": ">"}
{"frames": 2}
{"tap_label": ">"}
{"frames": 2}
{"tap_label": "Buy"}
{"frames": 3})"),
            "");
  EXPECT_EQ(engine_->prefs().getInt(Solaris::kCashKey, 0), 100000 - price);
  // The garage reopens on the first vehicle after a purchase; the bought one now plays.
  TruckSwitchManager::SELECTED_TRUCK = -1;
  ASSERT_EQ(play(R"({"tap_label": ">"}
{"frames": 2}
{"tap_label": ">"}
{"frames": 2}
{"until_active": "Canvas/Play", "timeout": 1}
{"tap_label": "Play"}
{"until_scene": "LevelSelection", "timeout": 5})"),
            "");
  EXPECT_EQ(TruckSwitchManager::SELECTED_TRUCK, 2);
}

TEST_F(MenuScenes, BuyingWithoutTheCashOffersAVideoAndKeepsTheVehicleLocked) {
  vehicleLockManager* found = openGarage(1000);
  ASSERT_TRUE(found);
  vehicleLockManager& garage = *found;
  ASSERT_EQ(play(R"({"tap_label": ">"}
{"frames": 2}
{"tap_label": "Buy"}
{"until_active": "Canvas/OutOfCash/Dialog/WatchVideo", "timeout": 1}
{"tap_label": "Close"}
{"frames": 2})"),
            "");
  EXPECT_FALSE(shown("Canvas/OutOfCash"));
  EXPECT_EQ(engine_->prefs().getInt(garage.cars[1].Name, 0), 0);
  EXPECT_EQ(engine_->prefs().getInt(Solaris::kCashKey, 0), 1000);
}

TEST_F(MenuScenes, LevelsOpenFromTheStoredUnlockKeysAndLevelOneAlways) {
  struct Case {
    std::vector<std::pair<std::string, int>> stored;
    std::vector<int> open;
  };
  for (const Case& c : {Case{{}, {1}}, Case{{{"levelTwo", 1}}, {1, 2}},
                        Case{{{"levelThere", 1}, {"level200", 1}}, {1, 3, 200}}}) {
    openLevelSelection(c.stored);
    for (int level : {1, 2, 3, 4, 21, 199, 200}) {
      bool expected = std::find(c.open.begin(), c.open.end(), level) != c.open.end();
      EXPECT_EQ(levelOpen(level), expected)
          << "level " << level << " with " << c.stored.size() << " stored keys";
    }
  }
}

TEST_F(MenuScenes, TappingLevelOneStartsItThroughTheLoadingBar) {
  openLevelSelection({});
  PlayerPositionManager::currentLevel = -1;
  ASSERT_EQ(play(R"({"tap_label": "1"}
{"until_active": "Canvas/LoadingPanel", "timeout": 1}
{"until_scene": "Main 1", "timeout": 10})"),
            "");
  EXPECT_EQ(PlayerPositionManager::currentLevel, 0);
}

// ">" slides the grid one page on, "<" back; Back and Garage leave the selection.
TEST_F(MenuScenes, LevelSelectionPagesAndLeaves) {
  openLevelSelection({});
  auto* view = object("Canvas/Levels")->getComponent<ScrollRect>();
  ASSERT_EQ(play(R"({"tap_label": ">"}
{"frames": 3}
{"tap_label": ">"}
{"frames": 3})"),
            "");
  EXPECT_NEAR(view->horizontalNormalizedPosition(), 2.0f / 9, 1e-3);
  ASSERT_EQ(play(R"({"tap_label": "<"}
{"frames": 3})"),
            "");
  EXPECT_NEAR(view->horizontalNormalizedPosition(), 1.0f / 9, 1e-3);
  for (auto [label, scene] : {std::pair{"Back", "MainMenu"}, std::pair{"Garage", "shop 1"}}) {
    openLevelSelection({});
    EXPECT_EQ(play(std::string(R"({"tap_label": ")") + label + R"("}
{"until_scene": ")" +
                   scene + R"(", "timeout": 2})"),
              "")
        << label;
  }
}

// Escape goes back one screen, as each screen's back button does.
TEST_F(MenuScenes, EscapeGoesBackOneScreen) {
  openLevelSelection({});
  EXPECT_EQ(play(R"({"key": "Escape"}
{"until_scene": "MainMenu", "timeout": 2})"),
            "");
  ASSERT_TRUE(openGarage(0));
  EXPECT_EQ(play(R"({"key": "Escape"}
{"until_scene": "MainMenu", "timeout": 8})"),
            "");
}

// The steering choice of the settings panel is the one the next launch drives with.
TEST_F(MenuScenes, SteeringChosenInTheSettingsComesBackAtTheNextLaunch) {
  launch();
  ASSERT_TRUE(loadNow("MainMenu"));
  const std::string toggles = "Canvas/SettingsPanel/AudioSettings/Steering/";
  ASSERT_EQ(play(R"({"frames": 2}
{"tap_label": "Settings"}
{"frames": 2}
{"tap": ")" + toggles +
                 R"(Buttons"}
{"frames": 2})"),
            "");
  EXPECT_EQ(engine_->prefs().getInt("InputType", -1), 0);
  VehicleKit::setSteeringWheelMode(true);  // a new process starts with the wheel
  launch(true);
  ASSERT_TRUE(loadNow("startMenu"));
  EXPECT_FALSE(VehicleKit::steeringWheelMode());
  ASSERT_TRUE(loadNow("MainMenu"));
  ASSERT_EQ(play(R"({"frames": 2}
{"tap_label": "Settings"}
{"frames": 2})"),
            "");
  EXPECT_TRUE(object(toggles + "Buttons")->getComponent<Toggle>()->isOn());
  EXPECT_FALSE(object(toggles + "Wheel")->getComponent<Toggle>()->isOn());
  VehicleKit::setSteeringWheelMode(true);
}

}  // namespace
}  // namespace curbside
