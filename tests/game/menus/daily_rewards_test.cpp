// The daily chain over the store and the device clock, its screen, the rewarded videos and the
// interval reward.
#include "game/menus/daily_rewards.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/scene/game_clock.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_timer.h"
#include "game/progress/cash_balance.h"
#include "game/register_game_types.h"
#include "game/services/house_ads.h"
#include "tests/game/menus/menu_layers.h"

namespace curbside {
namespace {

// The fixed moment the stored claim times are counted back from, so a wait of 23.9 or 24 hours
// comes out the same on whatever day the tests run.
const DateTime kNow(2026, 12, 22, 10, 15, 30, 0, 60);

// A tracker paying 100..700 and a screen with seven tiles.
std::string rewardsScene(const std::string& rewards = "[100, 200, 300, 400, 500, 600, 700]") {
  // Tiles and the references to them are built in one loop, so the screen's button list has the
  // same order as the days: index 0 is Day1. A tile's own `rewardedCoins` stays at day * 100 even
  // when `rewards` gives the tracker another list, which lets a test tell which of the two pays.
  std::string tiles, tileRefs;
  for (int day = 1; day <= 7; ++day) {
    const std::string name = "Panel/Grid/Day" + std::to_string(day);
    // The comma goes before each tile but the first, which keeps the joined array valid JSON.
    // Rays, glow and tick start inactive, so a mark that shows up later was switched on by the
    // screen.
    tiles += std::string(day > 1 ? "," : "") + R"({"name": "Day)" + std::to_string(day) +
             R"(", "components": [{"type": "Image", "color": "#ffffff"}, {"type": "DailyRewardUI",
          "txtDay": ")" +
             name + R"(/Day:Text", "txtReward": ")" + name + R"(/Reward:Text",
          "imgBackground": ")" +
             name + R"(:Image", "rewardedCoins": )" + std::to_string(day * 100) +
             R"(, "claimedColor": "#808080",
          "RotationSprite": ")" +
             name + R"(/Rays", "AvailableImage": ")" + name + R"(/Glow",
          "ClaimedImage": ")" +
             name + R"(/Tick"}],
        "children": [{"name": "Day", "components": [{"type": "Text"}]},
                     {"name": "Reward", "components": [{"type": "Text"}]},
                     {"name": "Rays", "active": false}, {"name": "Glow", "active": false},
                     {"name": "Tick", "active": false}]})";
    tileRefs += std::string(day > 1 ? ", " : "") + "\"" + name + "\"";
  }
  return R"({"objects": [
  {"name": "Tracker", "components": [{"type": "DailyRewards", "rewards": )" +
         rewards + R"(}]},
  {"name": "Screen", "components": [{"type": "DailyRewardsInterface", "dailyRewardPanal": "Panel",
     "panelReward": "Panel/Result", "txtReward": "Panel/Result/Text:Text", "btnClaim": "Panel/Claim:Button",
     "txtTimeDue": "Panel/Due:Text", "dailyRewardsGroup": "Panel/Grid:GridLayoutGroup",
     "DailyRewardsButton": [)" +
         tileRefs + R"(], "CoinsText": "Panel/Cash:Text",
     "CoinsDialogue": "Panel/CashOffer", "C1_Dialogue": "Panel/BombOffer", "C4_Dialogue": "Panel/C4Offer"}]},
  {"name": "Panel", "children": [
    {"name": "Grid", "components": [{"type": "GridLayoutGroup"}], "children": [)" +
         tiles + R"(]},
    {"name": "Result", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
    {"name": "Claim", "components": [{"type": "Button"}]},
    {"name": "Due", "components": [{"type": "Text"}]},
    {"name": "Cash", "components": [{"type": "Text"}]},
    {"name": "CashOffer"}, {"name": "BombOffer"}, {"name": "C4Offer"}]}]})";
}

// Sets up an engine with a known balance and stored chain, but leaves the scene to `open`. A test
// can thus change the store or start a log capture before the tracker first reads anything.
struct RewardsFixture {
  // `lastClaim` hours before now, the day of the last claim; none for a first launch.
  explicit RewardsFixture(std::optional<double> hoursSinceClaim = std::nullopt, int lastDay = 0)
      : clock(kNow) {
    ads = &testing::installMenuLayers(engine, testing::shortVideos());
    engine.prefs().setInt(Solaris::kCashKey, 1000);
    // The balance object has to take up the 1000 just written to the store; without the reload it
    // could still hold the amount left by an earlier test.
    Solaris::PLAYER_CASH.reload();
    // With no hours given neither key is written, which is what a first launch looks like.
    // `lastDay` is ignored then.
    if (hoursSinceClaim) {
      engine.prefs().setString("LastRewardTime",
                               kNow.addHours(-*hoursSinceClaim).toRoundTripString());
      engine.prefs().setInt("LastReward", lastDay);
    }
  }
  // Loads the scene and runs one frame before looking up the screen and the tracker. It may be
  // called again with another scene, and then both pointers are fetched anew. A failed load leaves
  // this helper early with the pointers unchanged.
  void open(const std::string& scene = rewardsScene()) {
    ASSERT_TRUE(engine.scenes().loadFromText(scene, "MainMenu", 3));
    engine.frame(1.0 / 60);
    screen = engine.world().findObjectOfType<DailyRewardsInterface>();
    tracker = &DailyRewards::instance();
  }
  // Shown by its own flag, whether or not the screen around it is open.
  bool shown(const std::string& path) {
    // A path that finds no widget reads as not shown, the same as a hidden one, so a renamed
    // object makes the negative checks pass.
    GameObject* object = UiSystem::current()->findWidget(path);
    return object && object->activeSelf();
  }
  // Days whose tile shows its claimed mark, and the one showing the available mark.
  std::string tiles() {
    std::string marks;
    for (int day = 1; day <= 7; ++day) {
      const std::string tile = "Panel/Grid/Day" + std::to_string(day);
      // The tick wins over the glow, so a tile showing both reads as claimed. With day 1 claimed
      // and day 2 due the result is "xo.....".
      marks += shown(tile + "/Tick") ? 'x' : shown(tile + "/Glow") ? 'o' : '.';
    }
    return marks;
  }

  // Declared before the engine so that the overridden clock is in place when the engine is built
  // and is still there when it is torn down.
  DeviceClockOverride clock;
  Engine engine;
  HouseAds* ads = nullptr;
  DailyRewardsInterface* screen = nullptr;
  DailyRewards* tracker = nullptr;
};

TEST(DailyRewards, TheChainFollowsTheDaysSinceTheLastClaim) {
  struct Case {
    // `available` is the day that can be claimed, with 0 for none. `line` is a log text to look
    // for, and nullptr skips that check.
    std::optional<double> hours;
    int lastDay, available;
    const char* tiles;
    const char* line;
  };
  // Whole days since the claim decide. 23.9 hours is no full day, so nothing is due; exactly 24
  // and up to 47.9 hours make one day and open lastDay + 1; from 48 hours the chain falls back to
  // day 1. Day 7 is the end: after 25 hours it is due again as day 7, with the other tiles
  // unmarked, rather than as a day 8.
  for (Case c : {Case{std::nullopt, 0, 1, "o......", nullptr},
                 Case{30, 1, 2, "xo.....", "Player can claim prize 2"},
                 Case{24, 3, 4, "xxxo...", "Last claim was 24 hours ago."},
                 Case{23.9, 3, 0, "xxx....", "Last claim was 23 hours ago."},
                 Case{47.9, 5, 6, "xxxxxo.", nullptr}, Case{48, 2, 1, "o......", "Prize reset "},
                 Case{200, 6, 1, "o......", "Prize reset "}, Case{25, 7, 7, "......o", nullptr}}) {
    SCOPED_TRACE(c.tiles);
    RewardsFixture f(c.hours, c.lastDay);
    // The capture has to start before `open`, because the chain is worked out while the scene
    // starts and its lines would be missed afterwards.
    LogCapture log;
    f.open();
    EXPECT_EQ(f.tracker->availableReward, c.available);
    EXPECT_EQ(f.tiles(), c.tiles);
    EXPECT_EQ(f.shown("Panel"), c.available > 0) << "the screen opens by itself when a day is due";
    EXPECT_EQ(f.shown("Panel/Claim"), c.available > 0);
    EXPECT_EQ(f.shown("Panel/Due"), c.available == 0);
    if (c.line) EXPECT_TRUE(log.contains(c.line));
    EXPECT_EQ(f.engine.prefs().getInt("LastReward"), c.lastDay) << "only a claim writes the chain";
  }
}

TEST(DailyRewards, ClaimingPaysTheDayAndLocksUntilTheNextDay) {
  // 26 hours after day 1 makes day 2 due. It pays 200 on top of the fixture's 1000, hence the 1200
  // below.
  RewardsFixture f(26, 1);
  f.open();
  LogCapture log;
  f.screen->OnClaimClick();
  EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), 1200);
  EXPECT_EQ(f.screen->CoinsText->text, "1200");
  EXPECT_TRUE(f.shown("Panel/Result"));
  EXPECT_EQ(f.screen->txtReward->text, "You got 200 cash!");
  EXPECT_TRUE(log.contains("Reward [200] Claimed!"));
  EXPECT_EQ(f.engine.prefs().getInt("LastReward"), 2);
  // Parsed back from the store instead of compared as text, which also proves that the next launch
  // can read it. No frame runs between the claim and this check, as the tracker's clock moves on
  // with the frames.
  std::optional<DateTime> stored = DateTime::parse(f.engine.prefs().getString("LastRewardTime"));
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->sameAs(f.tracker->timer)) << "stored with its offset and all its digits";
  EXPECT_EQ(f.tracker->availableReward, 0);
  EXPECT_EQ(f.tiles(), "xx.....");

  // The claim button and the countdown are looked at after one more frame, in which the screen can
  // take up the new state. The wait starts again at a full 24 hours.
  f.engine.frame(1.0 / 60);
  EXPECT_FALSE(f.shown("Panel/Claim"));
  EXPECT_EQ(f.screen->txtTimeDue->text, "Return in 24:00:00 to claim your reward");
  f.screen->OnCloseRewardsClick();
  EXPECT_FALSE(f.shown("Panel/Result"));

  // A second click the same day pays nothing; neither do claims of other days.
  for (int day : {0, 1, 2, 3, 8}) {
    LogCapture refused;
    f.tracker->ClaimPrize(day);
    EXPECT_TRUE(refused.contains(day <= 2 && day > 0
                                     ? "Reward already claimed. Try again tomorrow"
                                     : "Cannot Claim this reward! Can only claim reward #0"))
        << "day " << day;
  }
  // The same refusal through the screen's button. Cash, day and stored time are all compared,
  // since a refused claim that rewrote the time would push the next reward further away.
  f.screen->OnClaimClick();
  EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), 1200);
  EXPECT_EQ(f.engine.prefs().getInt("LastReward"), 2);
  EXPECT_TRUE(f.engine.prefs().getString("LastRewardTime") == stored->toRoundTripString());
}

TEST(DailyRewards, TheCountdownRunsOnScaledTimeAndOpensTheNextDay) {
  // 2.5 s to go; the device clock keeps running, so whole seconds are not hit exactly.
  RewardsFixture f(23.0 + 59.0 / 60.0 + 57.5 / 3600.0, 3);
  f.open();
  // The countdown drops the fraction: about 2.48 seconds remain after the frame run by `open`,
  // shown as 02.
  EXPECT_EQ(f.screen->txtTimeDue->text, "Return in 00:00:02 to claim your reward");
  // With the time scale at 0 the frames still run but add no game time, so the text must not move
  // however many there are.
  GameClock::setTimeScale(0);
  f.engine.runFrames(180);
  EXPECT_EQ(f.screen->txtTimeDue->text, "Return in 00:00:02 to claim your reward")
      << "a paused game holds the tracker's clock";
  GameClock::setTimeScale(1);
  // At a sixtieth of a second a frame, 70 frames use up about 1.17 seconds and leave about 1.3,
  // shown as 01. Another 130 frames take about 2.17 seconds and so pass the end of the wait,
  // whatever the small drift of the device clock.
  f.engine.runFrames(70);
  EXPECT_EQ(f.screen->txtTimeDue->text, "Return in 00:00:01 to claim your reward");
  f.engine.runFrames(130);
  EXPECT_EQ(f.tracker->availableReward, 4);
  EXPECT_TRUE(f.shown("Panel/Claim"));
  EXPECT_FALSE(f.shown("Panel/Due"));
  EXPECT_EQ(f.tiles(), "xxxo...");
}

TEST(DailyRewards, AFinishedChainShowsEveryTileUnclaimedAgainInTheOpenScreen) {
  // Six days are claimed and the last claim is an hour old, so nothing is due until the day is
  // advanced by hand.
  RewardsFixture f(1, 6);
  f.open();
  f.screen->OnAdvanceDayClick();
  f.screen->OnClaimClick();
  EXPECT_EQ(f.tiles(), "xxxxxxx");
  // The chain is complete here, and the next day offers day 7 again. The screen has been open
  // throughout, so the old ticks have to be taken off the existing tiles; no reload does it.
  f.screen->OnAdvanceDayClick();
  EXPECT_EQ(f.tiles(), "......o") << "marks of the finished chain go";
  // A claimed tile is tinted with `claimedColor`, #808080 in this scene. White is the colour the
  // image was loaded with, so the tint has to be undone along with the tick.
  EXPECT_EQ(f.screen->DailyRewardsButton[0]->getComponent<Image>()->color, Color::white());
  f.screen->OnClaimClick();
  // Day 7 was claimed twice and paid 700 each time.
  EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), 1000 + 700 + 700);
}

TEST(DailyRewards, BadStoredValuesAreReportedAndStartTheChainAgain) {
  struct Case {
    const char* time;
    int lastDay;
    const char* error;
  };
  for (Case c : {Case{"yesterday", 3, "stored \"LastRewardTime\" is \"yesterday\""},
                 Case{"", 9, "stored \"LastReward\" is 9, outside 0..7"}}) {
    // The keys are written by hand, as the fixture's own arguments can only produce a well-formed
    // time. This has to happen before `open`, where the tracker reads them.
    RewardsFixture f;
    f.engine.prefs().setString("LastRewardTime",
                               *c.time ? c.time : kNow.addHours(-30).toRoundTripString());
    f.engine.prefs().setInt("LastReward", c.lastDay);
    LogCapture log;
    f.open();
    // Counted and not just looked for, so a report that is logged twice fails as well.
    EXPECT_EQ(log.countContaining(c.error), 1) << c.error;
    EXPECT_EQ(f.tracker->availableReward, 1) << c.error;
    // A claim must overwrite the bad value with 1. In the first case day 3 is itself in range, but
    // it is dropped because its time cannot be read.
    f.screen->OnClaimClick();
    EXPECT_EQ(f.engine.prefs().getInt("LastReward"), 1) << c.error;
  }
}

TEST(DailyRewards, VideosGrantBombsOrCashOnlyWhenWatchedToTheEnd) {
  struct Case {
    // `button` is the number passed to `ClickEvents`: 7 grants two bombs, 8 one C4 and 9 adds 100
    // cash. 6 starts no video and changes nothing, so it has no dialogue to check.
    int button;
    bool watched;
    int bombs, c4, cash;
    const char* dialogue;
  };
  for (Case c :
       {Case{7, true, 2, 0, 1000, "Panel/BombOffer"}, Case{8, true, 0, 1, 1000, "Panel/C4Offer"},
        Case{9, true, 0, 0, 1100, "Panel/CashOffer"}, Case{9, false, 0, 0, 1000, "Panel/CashOffer"},
        Case{6, true, 0, 0, 1000, nullptr}}) {
    SCOPED_TRACE(c.button);
    // Three hours after a claim no daily reward is due, so any change in cash comes from the
    // video.
    RewardsFixture f(3, 1);
    f.open();
    LogCapture log;
    f.screen->ClickEvents(c.button);
    f.engine.frame(1.0 / 60);
    if (c.dialogue) ASSERT_TRUE(f.ads->fullScreenShown());
    // The tap's result has to be empty for the test to go on; a value in it counts as a tap that
    // did not work.
    if (!c.watched) ASSERT_FALSE(UiSystem::current()->tap("HouseAds/Rewarded/Close").has_value());
    // Enough frames for the short test video to reach its end, or for an early close to be
    // reported back to the screen.
    f.engine.runFrames(10);
    EXPECT_EQ(f.engine.prefs().getInt("totalbomb1_inhand"), c.bombs);
    EXPECT_EQ(f.engine.prefs().getInt("c4bombinhand"), c.c4);
    EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), c.cash);
    EXPECT_EQ(f.screen->CoinsText->text, std::to_string(c.cash));
    // The offers start out visible in the scene. One is closed by a completed video and stays open
    // after a video that was broken off, so the player can try again.
    if (c.dialogue) EXPECT_EQ(f.shown(c.dialogue), !c.watched);
    // The number is a 4 followed directly by the new balance of 1100, not an amount of 41100.
    if (c.button == 9 && c.watched) EXPECT_TRUE(log.contains("Solries.playercase 41100"));
    if (!c.watched) EXPECT_TRUE(log.contains("UserDid Not Rewarded "));
  }
}

TEST(DailyRewards, OneTrackerOutlivesTheScenesAndLaterCopiesGo) {
  RewardsFixture f;
  f.open();
  DailyRewards* first = f.tracker;
  // The second scene brings a tracker of its own with a list paying 5 a day. `open` fetches the
  // instance again, so the comparison below is between the tracker before and after the load.
  f.open(rewardsScene("[5, 5, 5, 5, 5, 5, 5]"));
  EXPECT_EQ(f.tracker, first) << "the first tracker stays registered";
  EXPECT_EQ(f.engine.world().findObjectsOfType<DailyRewards>().size(), 1u);
  // Nothing was claimed in the first scene, so day 1 is still due. The new scene's screen works
  // with the kept tracker: 1000 + 100 is 1100, where the second list would have given 1005.
  f.screen->OnClaimClick();
  EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), 1100) << "the kept tracker's list pays";
}

TEST(TimedRewards, TheIntervalCarriesOverALaunchAndRunsDown) {
  RewardsFixture f;
  // The interval runs down with game time; the wall clock stands still, so how long the machine
  // takes over the frames does not move the stored times.
  DeviceClockOverride stopped(kNow, ClockMotion::Stopped);
  // 3598 seconds of a 3600 second interval are gone, which leaves 2 seconds at launch.
  f.engine.prefs().setString("TimedRewardsTime", kNow.addSeconds(-3598).toRoundTripString());
  ASSERT_TRUE(f.engine.scenes().loadFromText(R"({"objects": [
    {"name": "Timed", "components": [{"type": "TimedRewards"}, {"type": "TimedRewardsInterface",
       "txtTimer": "Timed/Text:Text", "btnClaim": "Timed/Claim:Button", "panelReward": "Timed/Panel"}],
     "children": [{"name": "Text", "components": [{"type": "Text"}]},
                  {"name": "Claim", "components": [{"type": "Button"}]},
                  {"name": "Panel", "active": false}]}]})",
                                             "MainMenu", 3));
  f.engine.frame(1.0 / 60);
  TimedRewards& timed = TimedRewards::instance();
  auto* screen = f.engine.world().findObjectOfType<TimedRewardsInterface>();
  // The one frame already run has been taken off the 2 seconds. The text below drops the fraction,
  // so 1.98 seconds reads as 00:00:01.
  EXPECT_NEAR(timed.timer.totalSeconds(), 2.0 - 1.0 / 60, 1e-3);
  EXPECT_FALSE(screen->btnClaim->interactable);
  EXPECT_EQ(screen->txtTimer->text, "00:00:01");
  // About 2.17 seconds at a sixtieth of a second a frame, a little more than the 1.98 that are
  // left.
  f.engine.runFrames(130);
  EXPECT_TRUE(timed.canClaim);
  EXPECT_TRUE(screen->btnClaim->interactable);
  EXPECT_EQ(screen->txtTimer->text, TimedRewardsInterface::kReadyText);
  screen->OnClaimClick();
  EXPECT_FALSE(timed.canClaim);
  EXPECT_TRUE(screen->panelReward->activeSelf());
  std::optional<DateTime> claimed = DateTime::parse(f.engine.prefs().getString("TimedRewardsTime"));
  ASSERT_TRUE(claimed);
  // Exact equality works because the wall clock is stopped. The stored time comes from that clock
  // and not from the game time that ran down meanwhile.
  EXPECT_EQ(*claimed, kNow) << "the claim starts a new interval now";
}

}  // namespace
}  // namespace curbside
