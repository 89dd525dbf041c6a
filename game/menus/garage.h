// The garage: browsing the vehicle list, buying vehicles with cash, rewarded videos for cash, and
// handing the chosen vehicle to the gameplay scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

// One vehicle of the list; its name is also the store key of its ownership flag.
struct Vehicle {
  Ref<GameObject> CarObject;
  std::string Name;
  std::int32_t price = 0;
  bool isLocked = true;                       // taken from the store when the garage opens
  float speed = 0, power = 0, handeling = 0;  // 0..100

  static void reflect(TypeInfo<Vehicle>& t);
};

// The garage: browse the vehicles, buy them with cash and take the chosen one to the levels.
class vehicleLockManager : public Behaviour {
 public:
  static constexpr int kCashReward = 9;
  static constexpr std::int32_t kVideoCash = 100;

  std::vector<Vehicle> cars;  // in the order of the gameplay scene's vehicle slots
  int index = 0;
  int currentCarPrice = 0;
  int RewardedVideoClickNo = 0;
  Ref<Text> plyerCash, priceText;
  Ref<GameObject> priceTextHolder, buyBTN, playBTN;
  Ref<Image> speedSlider, powerSlider, handlingSlider;
  Ref<GameObject> outOfCash, truckHolder, CoinsDialogue;
  std::string levelName;

  void awake() override;
  void start() override;

  void changeDiscription(int number);
  void moveLeft();
  void moveRight();
  void buyVehicle();
  void ShowOutOfCash();
  void playGame();
  void backToSelection();
  void backToMain();
  void ClickEvents(int name);
  void CompleteMethod(bool completed, const std::string& advertiser);
  void CompletRewardedVideo();
  void AwardCoinsByWatchingVideoSuccessfully();
  void checkforCarLock();

  static void reflect(TypeInfo<vehicleLockManager>& t);
};

void registerGarageTypes();

}  // namespace curbside
