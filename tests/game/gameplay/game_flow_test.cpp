// The attempt's flow: end operations and their once-only flags, the completion reward and
// unlock key, the ads, and leaving the gameplay scene.
#include "game/gameplay/game_flow.h"

#include <gtest/gtest.h>

#include "engine/store/pref_store.h"
#include "game/progress/cash_balance.h"
#include "game/progress/level_unlock_keys.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

using testing::GameplayFixture;

// Keys other than the balance that the store holds.
std::vector<std::string> storedKeysBesidesCash(Engine& e) {
  // The keys keep the iteration order of the store, and callers compare whole vectors, so that
  // order is part of what they check.
  std::vector<std::string> keys;
  for (const auto& [key, value] : e.prefs().values())
    if (key != "PLAYER_CASH") keys.push_back(key);
  return keys;
}

TEST(GameFlow, CreationHidesThePanelsAndRestoresTheTimeScale) {
  GameplayFixture f;
  Engine& e = f.launch(0);
  // A stopped clock stands for what an earlier scene may leave behind, so the scale of 1 below has
  // to come from loading the gameplay scene.
  GameClock::setTimeScale(0);
  e.scenes().loadNow(1);
  EXPECT_EQ(GameClock::timeScale(), 1.0f);
  for (const char* panel : {"Pause", "Failed", "Complete", "TimesUp"})
    EXPECT_FALSE(f.shown(panel)) << panel;
  EXPECT_EQ(GameManager::instance.get(), &f.game());
}

TEST(LevelCompletion, PaysOnceLabelsTheTotalStoresTheBalanceAndUnlocksTheNextLevel) {
  struct Case {
    int level, balance;
    const char* text;
    const char* key;  // null: nothing unlocked
    bool flushed;
  };
  // Levels are zero-based while keys use the player's numbering, so index 50 is level 51 and
  // unlocks level52; index 199 is the last level and unlocks nothing. The text shows the balance
  // after the reward, 5000 + 1000 = 6000, and its wording, including the missing space, depends on
  // the level.
  for (auto c : {Case{0, 0, "Cash Earned 1000", "levelTwo", true},
                 Case{1, 1000, "Cash Earned 2000", "levelThere", true},
                 Case{7, 0, "Total Cash1000", "levelNine", true},
                 Case{8, 0, "Total Cash1000", "levelTen", true},
                 Case{9, 0, "Total Cash1000", "level11", false},
                 Case{50, 5000, "Total Cash6000", "level52", false},
                 Case{104, 0, "Cash Earned 1000", "level106", false},
                 Case{198, 0, "Total Cash1000", "level200", false},
                 Case{199, 0, "Total Cash1000", nullptr, false}}) {
    GameplayFixture f;
    // The level is set after the fixture is built, because its constructor resets the game
    // statics, and before launch, because the first frame runs the start hooks.
    PlayerPositionManager::currentLevel = c.level;
    Engine& e = f.launch();
    // Launch sets the balance to 0, so the starting amount has to be given after it.
    Solaris::PLAYER_CASH = c.balance;
    PrefStore::setInt("PLAYER_CASH", c.balance);
    // Saving puts the starting balance on disk, so a case without a flush finds that amount there
    // and not an absent key.
    e.prefs().save();
    // A goal zone calls in on every physics step while the vehicle stays.
    for (int i = 0; i < 3; ++i) f.game().levelComplete();
    SCOPED_TRACE("level " + std::to_string(c.level));
    EXPECT_EQ(Solaris::PLAYER_CASH, c.balance + 1000);
    EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), c.balance + 1000);
    EXPECT_EQ(e.world().find("Complete/Cash")->getComponent<Text>()->text, c.text);
    // The unlock, and how the level went for the level selection.
    const std::string number = std::to_string(c.level + 1);
    // The order matters in this vector comparison: the two result keys come first and the unlock
    // key, if there is one, last.
    std::vector<std::string> expected = {"curbside.best_time." + number,
                                         "curbside.stars." + number};
    if (c.key) expected.push_back(c.key);
    EXPECT_EQ(storedKeysBesidesCash(e), expected);
    if (c.key) EXPECT_EQ(PrefStore::getInt(c.key), 1);
    // The unlock key follows the flush, so only the balance is on disk.
    EXPECT_EQ(PrefDatabase::open(e.prefs().file()).getInt("PLAYER_CASH"),
              c.flushed ? c.balance + 1000 : c.balance);
    EXPECT_TRUE(f.shown("Complete"));
    EXPECT_EQ(GameClock::timeScale(), 0.0f);
    EXPECT_TRUE(TimeManager::isTimerPaused);
    EXPECT_TRUE(f.ads().fullScreen.empty()) << "completion shows no ad";
    auto ups = f.events(AnalyticsService::kEventLevelUp);
    // Three calls must log a single event, and the next check indexes the first one, so an empty
    // list has to stop the test.
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(ups[0]->parameters[0].value), c.level) << "zero-based";
  }
}

TEST(LevelCompletion, OutsideTheLevelRangeNothingIsPaidOrUnlocked) {
  // These are the nearest values outside the valid range of 0 to 199. The two steps are called
  // directly, so each has to check the range by itself.
  for (int level : {-1, 200}) {
    GameplayFixture f;
    Engine& e = f.launch();
    Solaris::PLAYER_CASH = 500;
    f.game().cashEarned(level);
    f.game().unlockLevels(level);
    EXPECT_EQ(Solaris::PLAYER_CASH, 500);
    EXPECT_TRUE(storedKeysBesidesCash(e).empty());
    EXPECT_EQ(f.game().cashEarn->text, "");
  }
}

TEST(UnlockKeys, OneTableNamesLevelsTwoToTwoHundred) {
  const auto& keys = levelUnlockKeys();
  // Entry i names level i + 2, because level one needs no key: entry 0 is level two and entry 198
  // is level 200. The strings are the stored keys themselves, so respelling one, even levelThere,
  // would lose the unlocks already saved under it.
  EXPECT_EQ(keys[0], "levelTwo");
  EXPECT_EQ(keys[1], "levelThere");
  EXPECT_EQ(keys[8], "levelTen");
  EXPECT_EQ(keys[9], "level11");
  EXPECT_EQ(keys[198], "level200");
  // The argument is the zero-based level just finished, which equals the index into the table; 199
  // has no successor and gives no key.
  EXPECT_EQ(unlockKeyAfterLevel(198), "level200");
  EXPECT_EQ(unlockKeyAfterLevel(199), std::nullopt);
  EXPECT_EQ(unlockKeyAfterLevel(-1), std::nullopt);
}

TEST(AttemptEnd, FailureAndTimeOutEachShowTheirPanelRequestAnAdAndStopPlayOnce) {
  struct Case {
    const char* panel;
    // A member pointer lets one test body drive both end operations.
    void (GameManager::*end)();
  };
  for (auto c :
       {Case{"Failed", &GameManager::levelFailed}, Case{"TimesUp", &GameManager::timesUpNow}}) {
    GameplayFixture f;
    f.launch();
    // The timer is released first, so finding it paused later proves that the end operation did
    // it.
    TimeManager::isTimerPaused = false;
    for (int i = 0; i < 5; ++i) (f.game().*c.end)();
    EXPECT_TRUE(f.shown(c.panel)) << c.panel;
    // Comparing the whole list checks two things at once: five calls made one request, and that
    // request named no preferred network.
    EXPECT_EQ(f.ads().fullScreen, (std::vector<std::optional<int>>{std::nullopt})) << c.panel;
    EXPECT_EQ(GameClock::timeScale(), 0.0f);
    EXPECT_TRUE(TimeManager::isTimerPaused);
    EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), 0) << "nothing is paid";
  }
}

TEST(AttemptEnd, FlagsAreIndependentSoFailureAndTimeOutInOneFrameBothShow) {
  GameplayFixture f;
  f.launch();
  // Each end operation guards only itself, so the first does not block the second, and each asks
  // for its own ad.
  f.game().levelFailed();
  f.game().timesUpNow();
  EXPECT_TRUE(f.shown("Failed"));
  EXPECT_TRUE(f.shown("TimesUp"));
  EXPECT_EQ(f.ads().fullScreen.size(), 2u);
}

TEST(Pause, EveryPressRequestsAnAdAndResumeRestoresPlay) {
  GameplayFixture f;
  f.launch();
  TimeManager::isTimerPaused = false;
  // Pausing has no once-only flag, unlike the end operations, so two presses make two requests.
  // The pause is a state and not a count: a single resume undoes both.
  f.game().pauseGame();
  f.game().pauseGame();
  EXPECT_EQ(f.ads().fullScreen.size(), 2u);
  EXPECT_EQ(GameClock::timeScale(), 0.0f);
  EXPECT_TRUE(TimeManager::isTimerPaused);
  EXPECT_TRUE(f.shown("Pause"));
  f.game().resumeGame();
  EXPECT_FALSE(f.shown("Pause"));
  EXPECT_EQ(GameClock::timeScale(), 1.0f);
  EXPECT_FALSE(TimeManager::isTimerPaused);
}

TEST(Leaving, NextLevelUnlocksAgainAdvancesOnceAndReloadsTheGameplayScene) {
  GameplayFixture f;
  PlayerPositionManager::currentLevel = 4;
  Engine& e = f.launch();
  f.game().levelComplete();
  // Completion has already written this key. Removing it means that the check below can pass only
  // if nextLevel writes it too.
  PrefStore::deleteKey("levelSix");
  f.game().nextLevel();
  // A second press while the load is pending must not skip a level: the index goes from 4 to 5 and
  // not to 6, and no second ad is requested.
  f.game().nextLevel();
  EXPECT_EQ(PrefStore::getInt("levelSix"), 1) << "written a second time";
  EXPECT_EQ(PlayerPositionManager::currentLevel, 5);
  EXPECT_FALSE(f.shown("Complete"));
  EXPECT_EQ(GameClock::timeScale(), 1.0f);
  EXPECT_FALSE(TimeManager::isTimerPaused);
  EXPECT_EQ(f.ads().fullScreen.size(), 1u);
  EXPECT_TRUE(f.shown("Loading"));
  // The scene reloads under its own name, so the name alone proves nothing; the fixture also waits
  // for the old controller to be destroyed.
  EXPECT_TRUE(f.runUntilSceneReplaced("Main 1"));
  EXPECT_EQ(PlayerPositionManager::currentLevel, 5);
  e.runFrames(2);
  EXPECT_EQ(f.game().loadStarted(), false) << "a fresh controller";
  // Index 5 has the standard limit of 120 seconds, so any lower value shows that the countdown has
  // already moved within these two frames.
  EXPECT_LT(TimeManager::maxTime, 120) << "a level reached by next counts from its first frame";
}

TEST(Leaving, NextLevelAfterTheLastLevelGoesToTheMainMenu) {
  GameplayFixture f;
  // 199 is the last valid index, so the move forward has to leave it alone and load the menu
  // instead.
  PlayerPositionManager::currentLevel = 199;
  f.launch();
  f.game().levelComplete();
  f.game().nextLevel();
  EXPECT_EQ(PlayerPositionManager::currentLevel, 199) << "no level 201 to play";
  EXPECT_TRUE(f.runUntilSceneReplaced("MainMenu"));
}

TEST(Leaving, RestartKeepsTheLevelAndTheReloadedCountdownWaitsForTheObjective) {
  GameplayFixture f;
  PlayerPositionManager::currentLevel = 1;
  Engine& e = f.launch();
  TimeManager::isTimerPaused = false;
  // These frames let the countdown run, so a full 60 after the reload means that the limit was set
  // afresh.
  e.runFrames(10);
  f.game().pauseGame();
  f.game().restartGame();
  f.game().restartGame();
  EXPECT_EQ(GameClock::timeScale(), 1.0f);
  EXPECT_TRUE(TimeManager::isTimerPaused);
  EXPECT_EQ(f.ads().fullScreen.size(), 1u) << "only the pause ad";
  EXPECT_TRUE(f.runUntilSceneReplaced("Main 1"));
  EXPECT_EQ(PlayerPositionManager::currentLevel, 1);
  EXPECT_FLOAT_EQ(TimeManager::maxTime, 60);
  // Two seconds of frames would be plain to see in the remaining time if the countdown were
  // running.
  e.runFrames(120);
  EXPECT_FLOAT_EQ(TimeManager::maxTime, 60) << "paused until the objective panel closes";
  // The dashes come from the scene file, so the reloaded timer has not written to its text yet.
  EXPECT_EQ(f.clockText(), "--");
}

TEST(Leaving, EveryHomePressLoadsTheMenuAndAsksForTheHomeNetworksAd) {
  GameplayFixture f;
  f.launch();
  f.game().levelFailed();
  f.game().backToMain();
  f.game().backToMain();
  // The first request is the failure's, without a preferred network. Each home press then adds one
  // for network 4, even though the menu is already loading.
  EXPECT_EQ(f.ads().fullScreen, (std::vector<std::optional<int>>{std::nullopt, 4, 4}));
  EXPECT_EQ(GameClock::timeScale(), 1.0f);
  EXPECT_FALSE(TimeManager::isTimerPaused);
  EXPECT_TRUE(f.runUntilSceneReplaced("MainMenu"));
}

}  // namespace
}  // namespace curbside
