// The daily rewards and the item shop on the real main menu, played by script with the device
// clock set: the chain over several launches, and shop purchases from the stored coins.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/date_time.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_timer.h"
#include "game/menus/daily_rewards.h"
#include "game/progress/cash_balance.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

constexpr char kScreen[] = "Canvas/DailyRewardsScreen/Panel";

class DailyRewardsContent : public testing::ContentTest {
 protected:
  void TearDown() override {
    ContentTest::TearDown();
    DeviceClock::restore(clock_);
  }
  // One launch through the start menu, the device clock moved first; then the menu settles.
  void launchAt(const std::string& clockCommand, bool keepData) {
    Engine& engine = launch(keepData);
    ASSERT_TRUE(loadNow("startMenu"));
    ASSERT_EQ(play(clockCommand + R"(
{"until_scene": "MainMenu", "timeout": 15}
{"frames": 3})"),
              "");
    (void)engine;
  }
  bool shown(const std::string& path) {
    GameObject* object = UiSystem::current()->findWidget(path);
    return object && object->activeInHierarchy();
  }
  int stored(const char* key) { return engine_->prefs().getInt(key, 0); }

  DeviceClock::Setting clock_ = DeviceClock::setting();
};

TEST_F(DailyRewardsContent, TheChainPaysOncePerDayAndRestartsAfterAMissedDay) {
  launchAt(R"({"clock": "2026-12-22T10:00:00+01:00"})", false);
  EXPECT_TRUE(shown(kScreen)) << "a due reward opens the screen by itself";
  const int cash = stored(Solaris::kCashKey);
  ASSERT_EQ(play(R"({"tap_label": "Claim"}
{"frames": 2})"),
            "");
  EXPECT_EQ(stored(Solaris::kCashKey), cash + 100);
  EXPECT_EQ(stored("LastReward"), 1);
  EXPECT_EQ(engine_->prefs().getString("LastRewardTime").substr(0, 19), "2026-12-22T10:00:00");
  EXPECT_FALSE(shown(std::string(kScreen) + "/Claim")) << "locked for the rest of the day";
  EXPECT_TRUE(shown(std::string(kScreen) + "/Due"));
  ASSERT_EQ(play(R"({"tap_label": "OK"}
{"tap": "Canvas/DailyRewardsScreen/Panel/Close"}
{"frames": 2})"),
            "");
  EXPECT_FALSE(shown(kScreen));

  // Later the same day, the screen stays shut and a claim is refused.
  launchAt(R"({"clock_advance_hours": 13})", true);
  EXPECT_FALSE(shown(kScreen));
  EXPECT_NE(play(R"({"tap_label": "Claim"})"), "") << "no claim button to press";
  EXPECT_EQ(stored("LastReward"), 1);

  // The next day brings day 2; two days after that, day 1 again.
  launchAt(R"({"clock_advance_hours": 12})", true);
  EXPECT_TRUE(shown(kScreen));
  ASSERT_EQ(play(R"({"tap_label": "Claim"}
{"frames": 2})"),
            "");
  EXPECT_EQ(stored("LastReward"), 2);
  EXPECT_EQ(stored(Solaris::kCashKey), cash + 100 + 200);

  launchAt(R"({"clock_advance_hours": 50})", true);
  EXPECT_TRUE(shown(kScreen));
  ASSERT_EQ(play(R"({"tap_label": "Claim"}
{"frames": 2})"),
            "");
  EXPECT_EQ(stored("LastReward"), 1) << "a missed day restarts the chain";
  EXPECT_EQ(stored(Solaris::kCashKey), cash + 100 + 200 + 100);
}

TEST_F(DailyRewardsContent, TheShopSellsAPackOnlyForMoreCoinsThanItsPrice) {
  struct Case {
    int coins;
    int coinsAfter, bombs;
  };
  for (Case c : {Case{2500, 500, 5}, Case{2000, 2000, 0}}) {
    SCOPED_TRACE(c.coins);
    launch();
    engine_->prefs().setInt("totalGolds", c.coins);
    // The stored day-one claim keeps the daily screen shut.
    engine_->prefs().setString("LastRewardTime", DateTime::now().toRoundTripString());
    engine_->prefs().setInt("LastReward", 1);
    ASSERT_TRUE(loadNow("MainMenu"));
    ASSERT_EQ(play(R"({"frames": 2}
{"tap_label": "Shop"}
{"frames": 2}
{"tap_label": "5 Bombs"}
{"frames": 2})"),
              "");
    EXPECT_EQ(stored("totalGolds"), c.coinsAfter);
    EXPECT_EQ(stored("totalbomb1_inhand"), c.bombs);
    EXPECT_EQ(UiSystem::current()
                  ->findWidget("Canvas/ItemShop/Panel/Coins/Value")
                  ->getComponent<Text>()
                  ->text,
              std::to_string(c.coinsAfter));
    ASSERT_EQ(play(R"({"tap": "Canvas/ItemShop/Panel/Close"}
{"frames": 2})"),
              "");
    EXPECT_FALSE(shown("Canvas/ItemShop/Panel"));
  }
}

}  // namespace
}  // namespace curbside
