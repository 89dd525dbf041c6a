// The garage: ownership from the store, the vehicle display, buying, rewarded cash and play.
#include "game/menus/garage.h"

#include "engine/core/log.h"
#include "engine/scene/game_clock.h"
#include "engine/scene/scene_service.h"
#include "engine/store/pref_store.h"
#include "game/control/vehicle_switch.h"
#include "game/progress/cash_balance.h"
#include "game/progress/global_strings.h"
#include "game/services/ad_service.h"

namespace curbside {

namespace {

// Scene references may be left unset, so this and the two helpers below skip an empty handle. A
// garage scene without one of the widgets still runs.
void setShown(Ref<GameObject>& object, bool shown) {
  if (object) object->setActive(shown);
}

void showText(Ref<Text>& text, std::int32_t value) {
  if (text) text->setText(std::to_string(value));
}

// Ratings run from 0 to 100 while the bar takes a fraction, so a speed of 75 fills it to 0.75.
void showFill(Ref<Image>& bar, float value) {
  if (bar) bar->setFillAmount(value / 100.0f);
}

std::string balanceText() {
  return std::to_string(static_cast<std::int32_t>(Solaris::PLAYER_CASH));
}

}  // namespace

// isLocked is exposed like the rest, but awake() overwrites it from the store through
// checkforCarLock(), so a value set beforehand does not last.
void Vehicle::reflect(TypeInfo<Vehicle>& t) {
  t.field("CarObject", &Vehicle::CarObject)
      .field("Name", &Vehicle::Name)
      .field("price", &Vehicle::price)
      .field("isLocked", &Vehicle::isLocked)
      .field("speed", &Vehicle::speed)
      .field("power", &Vehicle::power)
      .field("handeling", &Vehicle::handeling);
}

// Prepares everything start() needs to draw the first vehicle: the ownership flags, the cash text
// and a hidden out-of-cash notice.
void vehicleLockManager::awake() {
  // The gameplay scene may have been left paused.
  GameClock::setTimeScale(1);
  // The first vehicle is marked owned on every opening, so a new player has something to drive.
  // This must come before checkforCarLock(), which would otherwise read it as locked. The empty
  // test also guards front(), which is undefined on an empty vector.
  if (cars.empty())
    Log::error("vehicleLockManager on \"" + gameObject().path() + "\" has no vehicles");
  else
    PrefStore::setInt(cars.front().Name, 1);
  showText(plyerCash, Solaris::PLAYER_CASH);
  setShown(outOfCash, false);
  checkforCarLock();
}

void vehicleLockManager::start() {
  changeDiscription(index);
}

void vehicleLockManager::checkforCarLock() {
  // A vehicle that was never bought has no stored flag and reads as 0, hence locked; buyVehicle()
  // stores 1 under the same name.
  for (Vehicle& car : cars) car.isLocked = PrefStore::getInt(car.Name, 0) == 0;
}

// Walks the whole list so that the vehicle shown before is hidden without having to remember which
// it was. A number outside the list hides every vehicle and leaves the price, bars and buttons as
// they were.
void vehicleLockManager::changeDiscription(int number) {
  for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
    Vehicle& car = cars[i];
    if (i != number) {
      setShown(car.CarObject, false);
      continue;
    }
    setShown(car.CarObject, true);
    // buyVehicle() compares and charges this copy rather than reading the list, so a change of
    // index has to be followed by this method.
    currentCarPrice = car.price;
    showText(priceText, car.price);
    showFill(speedSlider, car.speed);
    showFill(powerSlider, car.power);
    showFill(handlingSlider, car.handeling);
    // Play and buy exclude each other: an owned vehicle offers play, a locked one offers buy
    // together with its price.
    setShown(playBTN, !car.isLocked);
    setShown(buyBTN, car.isLocked);
    setShown(priceTextHolder, car.isLocked);
  }
}

void vehicleLockManager::moveLeft() {
  int count = static_cast<int>(cars.size());
  if (count == 0) return;
  // The remainder of a negative number is negative in C++, so count is added before the second
  // remainder. With 5 vehicles, going left from 0 gives -1, then 4, the last one.
  index = ((index - 1) % count + count) % count;
  changeDiscription(index);
}

void vehicleLockManager::moveRight() {
  int count = static_cast<int>(cars.size());
  if (count == 0) return;
  // The same formula wraps at the other end: from 4 of 5 vehicles, 5 % 5 is 0, and adding 5 and
  // reducing again keeps 0.
  index = ((index + 1) % count + count) % count;
  changeDiscription(index);
}

void vehicleLockManager::buyVehicle() {
  // Cash equal to the price is enough: 500 buys a vehicle costing 500 and leaves 0.
  if (Solaris::PLAYER_CASH < currentCarPrice) {
    ShowOutOfCash();
    return;
  }
  // Checked before any cash moves, so a bad index costs the player nothing.
  if (index < 0 || index >= static_cast<int>(cars.size())) {
    Log::error("vehicleLockManager on \"" + gameObject().path() + "\": no vehicle at index " +
               std::to_string(index) + " of " + std::to_string(cars.size()));
    return;
  }
  Solaris::credit(-currentCarPrice);
  PrefStore::setInt(cars[index].Name, 1);
  // Reloading the running scene makes a fresh garage, whose awake() rereads the ownership flags
  // and so shows the new vehicle as unlocked.
  SceneService::current().loadScene(SceneService::current().currentBuildIndex());
}

void vehicleLockManager::ShowOutOfCash() {
  setShown(outOfCash, true);
}

void vehicleLockManager::playGame() {
  // Static, so it survives the scene change. The index is passed as it stands, which is why cars
  // must keep the order of the gameplay scene's slots.
  TruckSwitchManager::SELECTED_TRUCK = index;
  // Remembered so a later launch straight into a level drives the same vehicle.
  PrefStore::setInt(GlobalStringsContainer::SELECTEDPLAYERPREF, index);
  SceneService::current().loadScene(levelName);
}

void vehicleLockManager::backToSelection() {
  setShown(truckHolder, true);
  setShown(outOfCash, false);
}

void vehicleLockManager::backToMain() {
  SceneService::current().loadScene("MainMenu");
}

void vehicleLockManager::ClickEvents(int name) {
  if (name != kCashReward) return;
  // Kept in a member because the outcome arrives later, and CompleteMethod() uses it to decide
  // which reward to pay.
  RewardedVideoClickNo = kCashReward;
  // The garage may be gone when the video closes; the handle then reads as none.
  Ref<vehicleLockManager> self(this);
  AdService::current().showRewardedAd([self](bool completed, const std::string& network) {
    if (self) self->CompleteMethod(completed, network);
  });
}

// Called from the ad callback; a video that was not completed is logged and pays nothing.
void vehicleLockManager::CompleteMethod(bool completed, const std::string& advertiser) {
  Log::info("Closed rewarded from: " + advertiser + " -> Completed " +
            (completed ? "True" : "False"));
  if (!completed) {
    Log::info("UserDid Not Rewarded ");
    return;
  }
  if (RewardedVideoClickNo == kCashReward) AwardCoinsByWatchingVideoSuccessfully();
}

void vehicleLockManager::CompletRewardedVideo() {
  if (RewardedVideoClickNo == kCashReward) AwardCoinsByWatchingVideoSuccessfully();
}

void vehicleLockManager::AwardCoinsByWatchingVideoSuccessfully() {
  Log::info("Solries.playercase " + balanceText());
  // Adding as unsigned makes an overflow wrap instead of being undefined: 2147483600 + 100 becomes
  // -2147483596.
  Solaris::PLAYER_CASH = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int32_t>(Solaris::PLAYER_CASH)) + kVideoCash);
  Log::info("Solries.playercase 2" + balanceText());
  // Stored only after the addition, so the saved balance includes the reward; the cash text is
  // refreshed from the same value.
  PrefStore::setInt(Solaris::kCashKey, Solaris::PLAYER_CASH);
  Log::info("Solries.playercase 3" + balanceText());
  showText(plyerCash, Solaris::PLAYER_CASH);
  Log::info("Solries.playercase 4" + balanceText());
  setShown(CoinsDialogue, false);
}

void vehicleLockManager::reflect(TypeInfo<vehicleLockManager>& t) {
  t.field("cars", &vehicleLockManager::cars)
      .field("index", &vehicleLockManager::index)
      .field("currentCarPrice", &vehicleLockManager::currentCarPrice)
      .field("RewardedVideoClickNo", &vehicleLockManager::RewardedVideoClickNo)
      .field("plyerCash", &vehicleLockManager::plyerCash)
      .field("priceText", &vehicleLockManager::priceText)
      .field("priceTextHolder", &vehicleLockManager::priceTextHolder)
      .field("buyBTN", &vehicleLockManager::buyBTN)
      .field("playBTN", &vehicleLockManager::playBTN)
      .field("speedSlider", &vehicleLockManager::speedSlider)
      .field("powerSlider", &vehicleLockManager::powerSlider)
      .field("handlingSlider", &vehicleLockManager::handlingSlider)
      .field("outOfCash", &vehicleLockManager::outOfCash)
      .field("truckHolder", &vehicleLockManager::truckHolder)
      .field("CoinsDialogue", &vehicleLockManager::CoinsDialogue)
      .field("levelName", &vehicleLockManager::levelName);
  // CompleteMethod() is not among the operations; it needs the outcome and network name that the
  // callback in ClickEvents() passes.
  t.operation("changeDiscription", &vehicleLockManager::changeDiscription)
      .operation("moveLeft", &vehicleLockManager::moveLeft)
      .operation("moveRight", &vehicleLockManager::moveRight)
      .operation("buyVehicle", &vehicleLockManager::buyVehicle)
      .operation("ShowOutOfCash", &vehicleLockManager::ShowOutOfCash)
      .operation("playGame", &vehicleLockManager::playGame)
      .operation("backToSelection", &vehicleLockManager::backToSelection)
      .operation("backToMain", &vehicleLockManager::backToMain)
      .operation("ClickEvents", &vehicleLockManager::ClickEvents)
      .operation("CompletRewardedVideo", &vehicleLockManager::CompletRewardedVideo)
      .operation("AwardCoinsByWatchingVideoSuccessfully",
                 &vehicleLockManager::AwardCoinsByWatchingVideoSuccessfully)
      .operation("checkforCarLock", &vehicleLockManager::checkforCarLock);
}

// Only the component is registered; Vehicle is a plain struct that lives inside its cars list.
void registerGarageTypes() {
  TypeRegistry::instance().add<vehicleLockManager>("vehicleLockManager");
}

}  // namespace curbside
