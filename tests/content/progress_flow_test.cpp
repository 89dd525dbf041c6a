// Progress and money over the real scenes, played by script from an empty data folder: the
// first-run cash in the garage, each level dealing its own hand, cash cards in the balance, the
// level selection's records, and a save of the build before these changes loading unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/store/pref_database.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/game_flow.h"
#include "game/menus/level_selection.h"
#include "game/menus/reward_cards.h"
#include "game/progress/cash_balance.h"
#include "game/progress/level_records.h"
#include "tests/content/content_fixture.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

constexpr char kToTheMainMenu[] = R"({"until_active": "Canvas/Consent/Dialog", "timeout": 1}
{"tap_label": "Yes"}
{"until_scene": "MainMenu", "timeout": 15}
{"frames": 2}
)";

constexpr char kToTheGarage[] = R"({"tap_label": "Play"}
{"until_scene": "shop 1", "timeout": 8}
{"until_active": "Canvas/Play", "timeout": 1}
)";

constexpr char kToTheSelection[] = R"({"tap_label": "Play"}
{"until_scene": "LevelSelection", "timeout": 5}
{"frames": 3}
)";

// The level's autopilot drive, up to the complete panel and its reward screen.
constexpr char kDriveToTheFinish[] = R"({"until_scene": "Main 1", "timeout": 10}
{"autopilot": true, "timeout": 90}
{"until_active": "Canvas/CompletePanel", "timeout": 2}
)";

// From the complete panel to the main menu (an ad may come in between).
constexpr char kHome[] = R"({"tap_label": "Home"}
{"until_scene": "MainMenu", "timeout": 10}
{"frames": 2}
)";

class ProgressFlow : public testing::ContentTest {
 protected:
  std::string text(const std::string& path) {
    GameObject* object = UiSystem::current()->findWidget(path);
    Text* shown = object ? object->getComponent<Text>() : nullptr;
    return shown ? shown->text : "(no text at " + path + ")";
  }
  int stored(const std::string& key) { return engine_->prefs().getInt(key, 0); }
  GameObject* levelButton(int level) {
    return UiSystem::current()->findWidget("Canvas/Levels/Content/Page" +
                                           std::to_string((level - 1) / 20 + 1) + "/Level" +
                                           std::to_string(level));
  }
  bool rated(int level) {
    GameObject* button = levelButton(level);
    return button && button->transform().find("Record");
  }
  LevelLockManager& selection() { return *engine_->world().findObjectOfType<LevelLockManager>(); }
  float scrolled() { return selection().moveSlider->value(); }
  // The ads between levels are spaced out, so not every "Next" brings one.
  std::string closeAdIfShown() {
    GameObject* close = UiSystem::current()->findWidget("HouseAds/Interstitial/Close");
    if (!close || !close->activeInHierarchy()) return {};
    return play(R"({"tap": "HouseAds/Interstitial/Close"}
{"frames": 2})");
  }
};

TEST_F(ProgressFlow, AFreshPlayerHasTheFirstRunCashToSpendInTheGarage) {
  ASSERT_TRUE(launch().scenes().loadNow(0));
  ASSERT_EQ(play(std::string(kToTheMainMenu) + kToTheGarage), "");
  EXPECT_EQ(text("Canvas/Cash/Value"), "1000");
  EXPECT_EQ(stored("totalCash"), 1000) << "the stored grant stays as well";
  EXPECT_EQ(text("Canvas/SkinStore/Coins/Value"), "0");
  EXPECT_EQ(text("Canvas/SkinStore/Buy4/Badge/Label"), "Needs\n1 coin");
  ASSERT_EQ(play(R"({"set_pref": ["totalGolds", 1]}
{"frames": 2})"),
            "");
  EXPECT_EQ(text("Canvas/SkinStore/Coins/Value"), "1");
  EXPECT_EQ(text("Canvas/SkinStore/Buy4/Badge/Label"), "Free");
}

TEST_F(ProgressFlow, EveryWayIntoALevelDealsThatLevelsHand) {
  ASSERT_TRUE(launch().scenes().loadNow(0));
  ASSERT_EQ(play(std::string(kToTheMainMenu) + R"({"set_pref": ["level13", 1]}
)" + kToTheGarage +
                 kToTheSelection),
            "");
  LogCapture log;
  ASSERT_EQ(play(std::string(R"({"tap_label": "13"}
)") + kDriveToTheFinish),
            "");
  ASSERT_EQ(passRewardCards(), "");
  EXPECT_TRUE(log.contains("LevelIndex In MagicHandler = 12")) << "level 13's hand";
  EXPECT_EQ(stored("CurrentSelectedLevel"), 12);

  // Next and Retry store the level they start, like a level button.
  // The loading bar takes a few seconds to bring the next attempt in.
  ASSERT_EQ(play(R"({"tap_label": "Next"}
{"frames": 400})"),
            "");
  EXPECT_EQ(PlayerPositionManager::currentLevel, 13);
  EXPECT_EQ(stored("CurrentSelectedLevel"), 13);
  engine_->prefs().setInt("CurrentSelectedLevel", 0);
  GameManager::instance->restartGame();
  ASSERT_EQ(play(R"({"frames": 400})"), "");
  EXPECT_EQ(stored("CurrentSelectedLevel"), 13);

  // And so does the command line.
  ASSERT_TRUE(startAtLevel(launch(), 40));
  EXPECT_EQ(stored("CurrentSelectedLevel"), 39);
}

TEST_F(ProgressFlow, ACashCardRaisesTheBalanceTheGarageSpends) {
  ASSERT_TRUE(launch().scenes().loadNow(0));
  ASSERT_EQ(play(std::string(kToTheMainMenu) + kToTheGarage + kToTheSelection +
                 R"({"tap_label": "1"}
)" + kDriveToTheFinish +
                 R"({"until_active": "Canvas/CompletePanel/RewardCards/Hand", "timeout": 6}
{"frames": 2}
{"tap": "Canvas/CompletePanel/RewardCards/Hand/Cash/Blank"}
{"frames": 2})"),
            "");
  const int paid = stored("Cash");
  ASSERT_GT(paid, 0) << "the cash card was turned over";
  EXPECT_EQ(stored(Solaris::kCashKey), 1000 + 1000 + paid);
  ASSERT_EQ(passRewardCards(), "");
  ASSERT_EQ(play(kHome), "");
  ASSERT_EQ(closeAdIfShown(), "");
  ASSERT_EQ(play(kToTheGarage), "");
  EXPECT_EQ(text("Canvas/Cash/Value"), std::to_string(1000 + 1000 + paid));
}

TEST_F(ProgressFlow, TheSelectionShowsHowLevelsWentAndOpensAtTheNextOne) {
  ASSERT_TRUE(launch().scenes().loadNow(0));
  ASSERT_EQ(
      play(std::string(kToTheMainMenu) + kToTheGarage + kToTheSelection + R"({"tap_label": "1"}
)" + kDriveToTheFinish),
      "");
  for (int level = 2; level <= 3; ++level) {
    ASSERT_EQ(passRewardCards(), "");
    ASSERT_EQ(play(R"({"tap_label": "Next"}
{"frames": 2})"),
              "");
    ASSERT_EQ(closeAdIfShown(), "");
    ASSERT_EQ(play(kDriveToTheFinish), "") << "level " << level;
  }
  ASSERT_EQ(passRewardCards(), "");
  ASSERT_EQ(play(kHome), "");
  ASSERT_EQ(closeAdIfShown(), "");
  ASSERT_EQ(play(std::string(kToTheGarage) + kToTheSelection), "");
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_TRUE(rated(level));
    const LevelRecord record = LevelRecords::read(level - 1);
    EXPECT_GE(record.stars, 1);
    ASSERT_TRUE(record.bestSeconds);
    EXPECT_EQ(text(levelButton(level)->path() + "/Record/Best"),
              "Best " + LevelLockManager::bestTimeText(*record.bestSeconds));
  }
  EXPECT_FALSE(rated(4));
  EXPECT_EQ(selection().nextLevelToPlay(), 3);
  EXPECT_EQ(levelButton(4)->getComponent<Button>()->colors.normalColor, selection().nextLevelColor);
  EXPECT_EQ(scrolled(), 0.0f) << "level 4 is on the first page";
}

TEST_F(ProgressFlow, TheSelectionOpensAtThePageOfTheFirstLevelNotCompleted) {
  struct Case {
    int completed;  // levels 1 to this are done
    float page;     // zero-based page the list opens at
  };
  for (Case c : {Case{0, 0}, Case{19, 0}, Case{20, 1}, Case{44, 2}, Case{200, 9}}) {
    SCOPED_TRACE("completed " + std::to_string(c.completed));
    Engine& engine = launch();
    // Half of them known only by the unlock of the next level, as a save from before the
    // records knows them.
    for (int level = 1; level <= c.completed; ++level) {
      if (level % 2 && level < 200)
        engine.prefs().setInt(levelUnlockKeys()[level - 1], 1);
      else
        engine.prefs().setInt(LevelRecords::starsKey(level - 1), 2);
    }
    ASSERT_TRUE(loadNow("LevelSelection"));
    ASSERT_EQ(play(R"({"frames": 3})"), "");
    EXPECT_FLOAT_EQ(scrolled(), c.page / 9);
    const int next = std::min(c.completed, 199);
    EXPECT_EQ(selection().nextLevelToPlay(), next);
    EXPECT_EQ(levelButton(next + 1)->getComponent<Button>()->colors.normalColor,
              selection().nextLevelColor);
  }
}

TEST_F(ProgressFlow, ASaveOfTheBuildBeforeLoadsWithEveryValueKept) {
  // Written by the build before the wallet changes (the script beside it): the first run, a
  // daily claim, level 1 by autopilot, settings and counts.
  const fs::path fixture = fs::path(CURBSIDE_FIXTURE_DIR) / "save_before_wallet.db";
  // Read from a copy: opening a store may write to it, and the fixture must stay as it was made.
  fs::create_directories(dataDir_);
  fs::copy_file(fixture, dataDir_ / "before.db", fs::copy_options::overwrite_existing);
  const PrefDatabase before = PrefDatabase::open(dataDir_ / "before.db");
  ASSERT_GT(before.values().size(), 20u);
  fs::copy_file(fixture, dataDir_ / "prefs.db", fs::copy_options::overwrite_existing);
  LogCapture log;
  ASSERT_TRUE(launch(true).scenes().loadNow(0));
  ASSERT_EQ(play(R"({"until_scene": "MainMenu", "timeout": 15}
{"frames": 2}
)" + std::string(kToTheGarage)),
            "");
  EXPECT_EQ(text("Canvas/Cash/Value"), "1100") << "the stored balance, with no second grant";
  ASSERT_EQ(play(kToTheSelection), "");
  EXPECT_EQ(selection().nextLevelToPlay(), 1) << "level 1 was completed";
  for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::error) << line.text;
  ASSERT_TRUE(engine_->prefs().save());
  const PrefDatabase after = PrefDatabase::open(dataDir_ / "prefs.db");
  for (const auto& [key, value] : before.values()) {
    auto kept = after.values().find(key);
    ASSERT_NE(kept, after.values().end()) << key;
    EXPECT_TRUE(kept->second == value) << key;
  }
}

}  // namespace
}  // namespace curbside
