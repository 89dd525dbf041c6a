// resetGameStatics: every process-wide value of the game back as the process started it.
#include "game/register_game_types.h"

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/statics_registry.h"
#include "engine/store/pref_store.h"
#include "game/audio/audio_manager.h"
#include "game/control/camera_rigs.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/level_setup.h"
#include "game/gameplay/level_timer.h"
#include "game/menus/skins_and_paint.h"
#include "game/progress/cash_balance.h"
#include "game/progress/player_preferences.h"
#include "game/services/promo_feed.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {
namespace {

// Each test runs in a process of its own, so the first snapshot is the process's start.
TEST(GameStatics, ResetPutsEveryValueBackAsTheProcessStarted) {
  registerGameTypes();
  const nlohmann::json atStart = StaticsRegistry::snapshot();

  Engine engine;
  PlayerPositionManager::currentLevel = 7;
  Solaris::PLAYER_CASH = 5000;
  TimeManager::isTimerPaused = false;
  TimeManager::maxTime = 3;
  TruckSwitchManager::SELECTED_TRUCK = 4;
  resetplayer::myposition = {1, 2, 3};
  resetplayer::myrotation = Quaternion::euler({0, 90, 0});
  VehicleKit::setSteeringWheelMode(false);
  DrivingInputs::setAutomation(DrivingInput{0.5f, 1, 0, 0});
  chngeclr::red = chngeclr::white = true;
  GameManager& game = GameObject::create("Game").addComponent<GameManager>();
  auto& prefs = GameObject::create("Prefs").addComponent<playerPreferenceManagerScript>();
  InGamePromotion::instance = nullptr;
  InGamePromotion::applicationIsQuitting = true;
  ASSERT_EQ(GameManager::instance.get(), &game);
  ASSERT_EQ(playerPreferenceManagerScript::instance.get(), &prefs);
  ASSERT_NE(StaticsRegistry::snapshot(), atStart);

  resetGameStatics();
  // The balance is read from the store again on its next use, as on the first.
  PrefStore::setInt(Solaris::kCashKey, 250);
  nlohmann::json after = StaticsRegistry::snapshot();
  EXPECT_EQ(after["Solaris.PLAYER_CASH"], 250);
  after["Solaris.PLAYER_CASH"] = atStart["Solaris.PLAYER_CASH"];
  EXPECT_EQ(after, atStart);
  EXPECT_EQ(GameManager::instance, nullptr);
  EXPECT_EQ(playerPreferenceManagerScript::instance, nullptr);
  EXPECT_EQ(AudioManager::instance, nullptr);
  EXPECT_FALSE(InGamePromotion::applicationIsQuitting);
  EXPECT_FALSE(DrivingInputs::automation().has_value());
}

}  // namespace
}  // namespace curbside
