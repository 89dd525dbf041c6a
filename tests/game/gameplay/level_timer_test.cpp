// The countdown, its text, the time-out hand-over, the star rating and the cash balance.
#include "game/gameplay/level_timer.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/store/pref_store.h"
#include "game/progress/cash_balance.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

using testing::GameplayFixture;

TEST(TimeText, RoundsToTheMillisecondThenShowsHoursModuloADay) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Rounding comes before the split into fields: 59.9996 becomes 60.000 and shows a full minute,
  // while 59.9994 becomes 59.999 and is cut to 59 seconds. 90061 is one day plus 3661 seconds, so
  // the day drops out and 01:01:01 remains.
  for (auto c : {Case{125.4f, "00:02:05"}, Case{3600, "01:00:00"}, Case{59.9996f, "00:01:00"},
                 Case{59.9994f, "00:00:59"}, Case{86400, "00:00:00"}, Case{90061, "01:01:01"},
                 Case{0.0004f, "00:00:00"}}) {
    TimeManager timer;
    EXPECT_EQ(timer.timeFormater(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(timer.str, c.text);
  }
}

TEST(Countdown, TakesTheLevelLimitAndShowsTheTimeAfterTheFirstCountedFrame) {
  GameplayFixture f;
  Engine& e = f.launch();
  // maxTime holds the time that is left, not a fixed limit: it starts at the level's 90 and counts
  // down.
  EXPECT_FLOAT_EQ(TimeManager::maxTime, 90);
  TimeManager::isTimerPaused = false;
  e.frame(1.0 / 60);
  // One frame leaves about 89.98 s, and the fraction is cut, so the clock already shows 29.
  EXPECT_EQ(f.clockText(), "00:01:29");
}

TEST(Countdown, WhilePausedNeverRewritesTheTextNorTimesOut) {
  // With a limit of 0 the first counted frame would time out, so 300 quiet frames show that the
  // countdown starts paused after the launch.
  GameplayFixture f({0});
  Engine& e = f.launch();
  e.runFrames(300);
  EXPECT_EQ(f.clockText(), "--");
  EXPECT_FALSE(f.shown("TimesUp"));
  EXPECT_FLOAT_EQ(TimeManager::maxTime, 0);
}

TEST(Countdown, StandsStillAtTimeScaleZero) {
  GameplayFixture f;
  Engine& e = f.launch();
  TimeManager::isTimerPaused = false;
  GameClock::setTimeScale(0);
  e.runFrames(120);
  EXPECT_FLOAT_EQ(TimeManager::maxTime, 90);
  // Unlike a paused countdown, one at scale 0 still writes its text. It subtracts nothing, so the
  // full limit replaces the "--".
  EXPECT_EQ(f.clockText(), "00:01:30");
}

TEST(Countdown, CrossingZeroTimesOutOnceAndEndsOnTimesUpText) {
  // A limit of 0 runs out on the first counted frame; 1 s after about sixty frames.
  for (int level : {3, 2}) {
    GameplayFixture f;
    PlayerPositionManager::currentLevel = level;
    Engine& e = f.launch();
    TimeManager::isTimerPaused = false;
    // For the one-second limit, 59 frames are about 0.983 s. The two extra frames reach 1.017 s
    // and leave room for float rounding around zero.
    e.runFrames(level == 3 ? 1 : 59);
    if (level == 2) {
      EXPECT_FALSE(f.shown("TimesUp"));
      e.runFrames(2);
    }
    EXPECT_TRUE(f.shown("TimesUp")) << "level " << level;
    EXPECT_EQ(f.clockText(), "Time's UP");
    EXPECT_EQ(GameClock::timeScale(), 0.0f);
    EXPECT_TRUE(TimeManager::isTimerPaused);
    // Resuming after time's up lets the countdown call again; the flag absorbs it.
    f.game().resumeGame();
    e.runFrames(5);
    EXPECT_EQ(f.ads().fullScreen.size(), 1u) << "one time-out, one interstitial";
    EXPECT_EQ(f.clockText(), "Time's UP");
  }
}

TEST(Countdown, StopsOnceALeavingOperationHasStartedALoad) {
  // "Home" unpauses the countdown with 1 s left, and the load takes longer than that.
  GameplayFixture f;
  PlayerPositionManager::currentLevel = 2;
  Engine& e = f.launch();
  TimeManager::isTimerPaused = false;
  e.runFrames(30);
  f.game().backToMain();
  EXPECT_TRUE(f.runUntilSceneReplaced("MainMenu"));
  EXPECT_EQ(f.ads().fullScreen.size(), 1u) << "only the ad on the way home";
  // A time-out during the load would have set the scale to 0, so this also shows that none took
  // place.
  EXPECT_EQ(GameClock::timeScale(), 1.0f);
}

TEST(Countdown, ALevelWithoutALimitKeepsThePreviousRemainingTime) {
  GameplayFixture f({90});
  PlayerPositionManager::currentLevel = 5;
  // Static, so the value carries over from one level to the next. It is set before the launch to
  // stand for a previous level.
  TimeManager::maxTime = 42;
  LogCapture log;
  f.launch();
  EXPECT_FLOAT_EQ(TimeManager::maxTime, 42);
  EXPECT_EQ(log.countContaining("no time limit for level index 5"), 1);
}

TEST(LevelData, RefusesTimesThatAreNotWholeSeconds) {
  // The cases are a bare array, a single number, a negative value, a fraction and a number in
  // quotes. Zero is accepted further down.
  for (const char* text : {R"([1, 2])", R"({"levelTimes": 3})", R"({"levelTimes": [1, -2]})",
                           R"({"levelTimes": [1, 2.5]})", R"({"levelTimes": ["90"]})"}) {
    std::string error;
    EXPECT_EQ(solaris::fromJson(nlohmann::json::parse(text), "levels/x.json", error), nullptr);
    EXPECT_NE(error.find("levels/x.json"), std::string::npos) << text;
  }
  std::string error;
  auto ok = solaris::fromJson(nlohmann::json::parse(R"({"levelTimes": [90, 0]})"), "f", error);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->levelTimes, (std::vector<std::int32_t>{90, 0}));
}

TEST(StarRating, ThreeAboveHalfTheLimitTwoAboveTwentySecondsOtherwiseOne) {
  struct Case {
    float remaining;
    int stars;
  };
  // Both limits are exclusive: of 90 s, exactly 45 left gives two stars and exactly 20 gives one.
  // Time below zero still earns one star.
  for (auto c : {Case{45.5f, 3}, Case{45, 2}, Case{20.5f, 2}, Case{20, 1}, Case{-0.1f, 1}}) {
    GameplayFixture f;  // level 0: 90 s
    f.launch();
    // Set after the launch, which would otherwise overwrite it with the level's limit.
    TimeManager::maxTime = c.remaining;
    EXPECT_EQ(f.timer().givingStars(), c.stars) << c.remaining;
  }
}

TEST(CashBalance, UpdatePlayerCashAddsAndStoresWithoutFlushing) {
  GameplayFixture f;
  Engine& e = f.launch();
  Solaris::PLAYER_CASH = 1000;
  // Saved first, so that the unsaved change found at the end can only come from
  // updatePlayerCash().
  e.prefs().save();
  f.timer().updatePlayerCash(250);
  EXPECT_EQ(Solaris::PLAYER_CASH, 1250);
  EXPECT_EQ(PrefStore::getInt("PLAYER_CASH"), 1250);
  EXPECT_TRUE(e.prefs().hasUnsavedChanges());
}

TEST(CashBalance, ASolarisComponentReloadsTheStoredValueAndRemovesItself) {
  GameplayFixture f;
  Engine& e = f.launch();
  // The balance in memory and the stored one differ on purpose. Adding the component must replace
  // 7 with 3000 at once, before a frame runs.
  Solaris::PLAYER_CASH = 7;
  PrefStore::setInt("PLAYER_CASH", 3000);
  GameObject& holder = GameObject::create("Balance");
  holder.addComponent<Solaris>();
  GameObject& display = GameObject::create("Score");
  Text& text = display.addComponent<Text>();
  display.addComponent<myscore>().totalScoreTEXT = &text;
  EXPECT_EQ(Solaris::PLAYER_CASH, 3000);
  e.frame(1.0 / 60);
  EXPECT_EQ(e.world().find("Balance"), nullptr);
  EXPECT_EQ(text.text, "3000") << "the display reads the stored copy";
  PrefStore::setInt("PLAYER_CASH", 12);
  e.frame(1.0 / 60);
  // The display reads the store again on a later frame, so a changed preference shows without a
  // new component.
  EXPECT_EQ(text.text, "12");
}

}  // namespace
}  // namespace curbside
