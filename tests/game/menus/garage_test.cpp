// The garage: buying with cash, browsing, rewarded videos for cash and handing over the vehicle.
#include "game/menus/garage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/scene/game_clock.h"
#include "engine/ui/ui_system.h"
#include "game/control/vehicle_switch.h"
#include "game/gameplay/level_timer.h"
#include "game/progress/cash_balance.h"
#include "game/register_game_types.h"
#include "game/services/house_ads.h"
#include "tests/game/menus/menu_layers.h"

namespace curbside {
namespace {

// Three vehicles; the last two cost 500 and 2000.
std::string garageScene(int startIndex) {
  // The start index goes into the scene itself, so a test can put any of the three vehicles on
  // display without browsing. OutOfCash is active in the scene, which means the garage has to hide
  // it when it starts.
  return R"({"objects": [
  {"name": "Garage", "components": [{"type": "vehicleLockManager", "index": )" +
         std::to_string(startIndex) + R"(, "levelName": "LevelSelection",
     "cars": [
       {"CarObject": "Stand/Pickup", "Name": "Pickup", "price": 0, "speed": 40, "power": 50, "handeling": 60},
       {"CarObject": "Stand/Van", "Name": "Van", "price": 500, "speed": 55, "power": 65, "handeling": 45},
       {"CarObject": "Stand/Hauler", "Name": "Hauler", "price": 2000, "speed": 70, "power": 90, "handeling": 30}],
     "plyerCash": "Cash:Text", "priceText": "Price/Value:Text", "priceTextHolder": "Price",
     "buyBTN": "Buy", "playBTN": "Play",
     "speedSlider": "Speed:Image", "powerSlider": "Power:Image", "handlingSlider": "Handling:Image",
     "outOfCash": "OutOfCash", "truckHolder": "Stand", "CoinsDialogue": "Coins"}]},
  {"name": "Stand", "children": [{"name": "Pickup"}, {"name": "Van"}, {"name": "Hauler"}]},
  {"name": "Cash", "components": [{"type": "Text"}]},
  {"name": "Price", "children": [{"name": "Value", "components": [{"type": "Text"}]}]},
  {"name": "Buy"}, {"name": "Play"},
  {"name": "Speed", "components": [{"type": "Image"}]},
  {"name": "Power", "components": [{"type": "Image"}]},
  {"name": "Handling", "components": [{"type": "Image"}]},
  {"name": "OutOfCash"}, {"name": "Coins"}]})";
}

// Opens the garage with a given amount of cash. The cash is written and reloaded before the scene
// loads, so the garage starts from the right balance.
struct GarageFixture {
  explicit GarageFixture(int cash, int startIndex = 0) {
    ads = &testing::installMenuLayers(engine, testing::shortVideos());
    engine.prefs().setInt(Solaris::kCashKey, cash);
    Solaris::PLAYER_CASH.reload();
    reopen(startIndex);
  }
  // What the reload after a purchase does, with the scene's start index.
  void reopen(int startIndex) {
    EXPECT_TRUE(engine.scenes().loadFromText(garageScene(startIndex), "shop 1", 4));
    engine.frame(1.0 / 60);
    // The load replaces the scene's objects, so the garage is looked up again; a pointer kept from
    // before `reopen` must not be used.
    garage = engine.world().find("Garage")->getComponent<vehicleLockManager>();
  }
  // Which stand vehicle is showing, -1 for none or several.
  int shown() const {
    // Starts at -1 for none and gives up at the second active vehicle, so a display that forgets
    // to hide the previous one fails the comparison with an index.
    int found = -1;
    for (int i = 0; i < static_cast<int>(garage->cars.size()); ++i) {
      if (!garage->cars[i].CarObject->activeSelf()) continue;
      if (found >= 0) return -1;
      found = i;
    }
    return found;
  }
  std::string cashText() const { return garage->plyerCash->text; }

  Engine engine;
  HouseAds* ads;
  vehicleLockManager* garage;
};

TEST(Garage, FreshInstallOwnsOnlyTheFirstVehicleAndRunsAtFullSpeed) {
  GarageFixture f(0);
  // The scale is global and outlives a scene. It is set to 0 before the reload so that the garage
  // itself has to bring it back to 1.
  GameClock::setTimeScale(0);
  f.reopen(0);
  EXPECT_EQ(GameClock::timeScale(), 1.0f) << "a paused gameplay scene does not freeze the garage";
  // Ownership is stored under the vehicle's name. The free first vehicle is entered by the garage
  // itself, as nothing here wrote the key.
  EXPECT_EQ(f.engine.prefs().getInt("Pickup"), 1);
  std::vector<bool> locked;
  for (const Vehicle& car : f.garage->cars) locked.push_back(car.isLocked);
  EXPECT_EQ(locked, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(f.garage->playBTN->activeSelf());
  EXPECT_FALSE(f.garage->buyBTN->activeSelf());
  EXPECT_FALSE(f.garage->outOfCash->activeSelf());
}

TEST(Garage, BuyingNeedsTheFullPriceAndOtherwiseOpensTheOutOfCashPanel) {
  struct Case {
    int cash, index;
    bool buys;
    int cashAfter;
  };
  // The exact price is enough: 500 buys the Van and leaves 0, while 499 is refused and stays
  // untouched. The last two cases prove the same for an expensive vehicle and an empty purse.
  for (Case c : {Case{500, 1, true, 0}, Case{2000, 2, true, 0}, Case{499, 1, false, 499},
                 Case{0, 2, false, 0}}) {
    GarageFixture f(c.cash, c.index);
    // A reference into the garage's own list, so it is good only until `reopen` loads the scene
    // again.
    const std::string& name = f.garage->cars[c.index].Name;
    LogCapture log;
    f.garage->buyVehicle();
    // The stored cash and the balance in memory are checked separately, as a purchase has to bring
    // both to the same amount.
    EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), c.cashAfter) << "cash " << c.cash;
    EXPECT_EQ(static_cast<int>(Solaris::PLAYER_CASH), c.cashAfter) << "cash " << c.cash;
    EXPECT_EQ(f.engine.prefs().getInt(name, 0), c.buys ? 1 : 0) << "cash " << c.cash;
    EXPECT_EQ(f.garage->outOfCash->activeSelf(), !c.buys) << "cash " << c.cash;
    // No scene list is set up for this engine, so the reload by index 4 ends in this log line and
    // the old scene stays. That makes the request visible, and `reopen` then does the load by
    // hand.
    EXPECT_EQ(log.contains("no scene with build index 4"), c.buys)
        << "only a purchase reloads the garage";
    if (c.buys) {
      f.reopen(0);
      EXPECT_FALSE(f.garage->cars[c.index].isLocked) << "owned after the reload";
      EXPECT_EQ(f.shown(), 0) << "the display starts at the scene's start index";
      continue;
    }
    EXPECT_EQ(f.shown(), c.index) << "the display stays";
    // The way back from the panel: it closes and the stand with the vehicles is shown.
    f.garage->backToSelection();
    EXPECT_FALSE(f.garage->outOfCash->activeSelf());
    EXPECT_TRUE(f.garage->truckHolder->activeSelf());
  }
}

TEST(Garage, BrowsingWrapsAroundAndShowsTheVehicleOnDisplay) {
  struct Case {
    int start;
    bool right;
    int shows;
    const char* price;
    float speed;
    bool locked;
  };
  // Left from the first vehicle goes to index 2 and right from the last goes to index 0; the third
  // case is a plain step. The bars fill by a hundredth of the value, so the Hauler's speed of 70
  // gives 0.7.
  for (Case c : {Case{0, false, 2, "2000", 0.7f, true}, Case{2, true, 0, "0", 0.4f, false},
                 Case{0, true, 1, "500", 0.55f, true}}) {
    GarageFixture f(0, c.start);
    c.right ? f.garage->moveRight() : f.garage->moveLeft();
    EXPECT_EQ(f.garage->index, c.shows) << "from " << c.start;
    EXPECT_EQ(f.shown(), c.shows) << "from " << c.start;
    EXPECT_EQ(f.garage->priceText->text, c.price);
    EXPECT_FLOAT_EQ(f.garage->speedSlider->fillAmount(), c.speed);
    // Price and buy button belong to a locked vehicle and the play button to an owned one. With no
    // cash only the first is owned.
    EXPECT_EQ(f.garage->buyBTN->activeSelf(), c.locked);
    EXPECT_EQ(f.garage->priceTextHolder->activeSelf(), c.locked);
    EXPECT_EQ(f.garage->playBTN->activeSelf(), !c.locked);
  }
}

TEST(Garage, EachCompletedVideoPaysOneHundredAtOnce) {
  GarageFixture f(0);
  LogCapture log;
  f.garage->ClickEvents(3);
  EXPECT_FALSE(f.ads->fullScreenShown()) << "only the cash button plays a video";
  // Played twice in a row to show that a finished video leaves the garage ready for the next one
  // and that the payments add up: 0, 100, 200.
  for (int video = 0; video < 2; ++video) {
    f.garage->ClickEvents(9);
    ASSERT_TRUE(f.ads->fullScreenShown());
    f.engine.runFrames(10);
  }
  EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), 200);
  EXPECT_EQ(f.cashText(), "200");
  EXPECT_FALSE(f.garage->CoinsDialogue->activeSelf());
  EXPECT_EQ(log.countContaining("Closed rewarded from: house -> Completed True"), 2);
  // In the last three lines a 2, 3 or 4 runs straight into the balance of 200, so "2200" is not an
  // amount.
  for (const char* line : {"Solries.playercase 100", "Solries.playercase 2200",
                           "Solries.playercase 3200", "Solries.playercase 4200"})
    EXPECT_TRUE(log.contains(line)) << line;
}

TEST(Garage, AVideoClosedEarlyPaysNothing) {
  GarageFixture f(300);
  LogCapture log;
  f.garage->ClickEvents(9);
  // One frame for the video's layer to come up before its close button is tapped.
  f.engine.frame(1.0 / 60);
  ASSERT_FALSE(UiSystem::current()->tap("HouseAds/Rewarded/Close").has_value());
  f.engine.runFrames(10);
  std::vector<std::string> lines;
  for (const LogLine& line : log.lines()) lines.push_back(line.text);
  // The whole log is compared, so a balance line from a payment would fail the test as much as a
  // missing line.
  EXPECT_EQ(lines, (std::vector<std::string>{"Closed rewarded from: house -> Completed False",
                                             "UserDid Not Rewarded "}));
  EXPECT_EQ(f.engine.prefs().getInt(Solaris::kCashKey), 300);
  EXPECT_EQ(f.cashText(), "300");
  // The cash offer stays open after a broken-off video, unlike after a completed one.
  EXPECT_TRUE(f.garage->CoinsDialogue->activeSelf());
}

TEST(Garage, PlayHandsTheVehicleOnDisplayToTheGameplayScene) {
  GarageFixture f(0, 2);
  LogCapture log;
  f.garage->playGame();
  // The choice travels in a static member, which is how it survives the change of scene. It is the
  // index on display, 2 here.
  EXPECT_EQ(TruckSwitchManager::SELECTED_TRUCK, 2);
  // The load cannot succeed without a scene list, so its log line stands for the request.
  EXPECT_TRUE(log.contains("no scene named \"LevelSelection\" in the build list"))
      << "one load of the named scene";
  // Put back because the static would carry over into later tests in the same process.
  TruckSwitchManager::SELECTED_TRUCK = 0;
}

}  // namespace
}  // namespace curbside
