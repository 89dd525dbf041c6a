// The player's stored progress and settings: one typed accessor per key, and the first-run grant.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// The stored settings and counters (levels, skins, coins, bombs, volumes, controls) by name.
// Every accessor goes straight to PrefStore, so any live copy of this component serves callers
// alike. Adding setters store the old value plus their argument; nothing clamps.
class playerPreferenceManagerScript : public Behaviour {
 public:
  static inline Ref<playerPreferenceManagerScript> instance;
  // The first-run grant, paid into "totalCash" and into the spendable balance alike.
  static constexpr int kFirstRunCash = 1000;

  void awake() override;

  void SetTotalGolds(int a);
  int GetTotalGolds() const;
  void SetTotalbomb1_InHand(int a);
  int GetTotalbomb1_InHand() const;
  void SetTotalc4_BombInHand(int a);
  int GetTotalc4_BombInHand() const;
  void SetTotalLevelsInGame(int a);
  int GetTotalLevelsInGame() const;
  void SetLevel(int a);
  int GetLevel() const;
  void SetCurrentSelectedLevel(int a);
  int GetCurrentSelectedLevel() const;
  void SetAutoPlayLevels(int a);
  int GetAutoPlayLevels() const;
  void SetdefaultSkin(int a);
  int GetdefaultSkin() const;
  void Setskin1(int a);
  int Getskin1() const;
  void Setskin2(int a);
  int Getskin2() const;
  void Setskin3(int a);
  int Getskin3() const;
  void Setskin4(int a);
  int Getskin4() const;
  void Setskin5(int a);
  int Getskin5() const;
  void Setskin6(int a);
  int Getskin6() const;
  void setMusicSensitivity(float input);
  float getMusicSensitivity() const;
  void setSoundSensitivity(float input);
  float getSoundSensitivity() const;
  void SetTotalCash(int a);
  int GetTotalCash() const;
  void Setbulletpurchases(int a);
  void Setbulletpurchaseincrement(int a);
  int Getbulletpurchase() const;
  void SetbulletpurchasesAK(int a);
  void SetbulletpurchaseAKincrement(int a);
  int GetbulletpurchaseAK() const;

  void SetRetryLevel(int a);
  int GetRetryLevel() const;
  void SetRetryLevelCheck(int a);
  int GetRetryLevelCheck() const;
  void SetSlideValue(float a);
  float GetSlideValue() const;
  void Setkill50(int a);
  int Getkill50() const;
  void Setkill100(int a);
  int Getkill100() const;
  void Setkill250(int a);
  int Getkill250() const;
  void SetPlayerDeath(int a);
  int GetPlayerDeath() const;
  void SetstealVehicle(int a);
  int GetstealVehicle() const;
  void SetdriveTaxi(int a);
  int GetdriveTaxi() const;
  void SetcompleteLevelfive(int a);
  int GetcompleteLevelfive() const;
  void SetcompleteAllpoints(int a);
  int GetcompleteAllpoints() const;
  void SetTask1(int a);
  int GetTask1() const;
  void SetTask2(int a);
  int GetTask2() const;
  void SetTask3(int a);
  int GetTask3() const;
  void SetTask4(int a);
  int GetTask4() const;
  void SetTask5(int a);
  int GetTask5() const;
  void SetTask6(int a);
  int GetTask6() const;
  void SetTask7(int a);
  int GetTask7() const;
  void setInput(int input);
  int getInput() const;
  void setTouchSensitivity(int input);
  int getTouchSensitivity() const;
  void setGyroSensitivity(int input);
  int getGyroSensitivity() const;

  static void reflect(TypeInfo<playerPreferenceManagerScript>& t);

 private:
  void grantFirstRunBundle();

  // Each key name is held by a field of the same name.
  const std::string totalGolds = "totalGolds";
  const std::string totalbomb1_inhand = "totalbomb1_inhand";
  const std::string c4bombinhand = "c4bombinhand";
  const std::string TotalLevelsInGame = "TotalLevelsInGame";
  const std::string Level = "Level";
  const std::string CurrentSelectedLevel = "CurrentSelectedLevel";
  const std::string AutoPlayLevels = "AutoPlayLevels";
  const std::string defaultSkin = "defaultSkin";
  const std::string skin1 = "skin1";
  const std::string skin2 = "skin2";
  const std::string skin3 = "skin3";
  const std::string skin4 = "skin4";
  const std::string skin5 = "skin5";
  const std::string skin6 = "skin6";
  const std::string MusicSensitivity = "MusicSensitivity";
  const std::string SoundSensitivity = "SoundSensitivity";
  const std::string totalCash = "totalCash";
  const std::string bulletpurchase = "bulletpurchase";
  const std::string bulletpurchaseAK = "bulletpurchaseAK";
  const std::string key = "key";

  const std::string RetryLevel = "RetryLevel";
  const std::string RetryLevelCheck = "RetryLevelCheck";
  const std::string slidevalue = "slidevalue";
  const std::string kill50 = "kill50";
  const std::string kill100 = "kill100";
  const std::string kill250 = "kill250";
  const std::string playerDeath = "playerDeath";
  const std::string stealVehicle = "stealVehicle";
  const std::string driveTaxi = "driveTaxi";
  const std::string completeLevelfive = "completeLevelfive";
  const std::string completeAllpoints = "completeAllpoints";
  const std::string task1 = "task1";
  const std::string task2 = "task2";
  const std::string task3 = "task3";
  const std::string task4 = "task4";
  const std::string task5 = "task5";
  const std::string task6 = "task6";
  const std::string task7 = "task7";
  const std::string InputType = "InputType";
  const std::string TouchSensitivity = "TouchSensitivity";
  const std::string GyroSensitivity = "GyroSensitivity";

  // Reserved names: no accessor, and no other code may give them another meaning.
  const std::string timesPlayedString = "timesPlayedString";
  const std::string pistolSelectIndex = "pistolSelectIndex";
  const std::string heavySelectIndex = "heavySelectIndex";
  const std::string exHeavySelectIndex = "exHeavySelectIndex";
  const std::string totalZombieKill = "totalZombieKill";
  const std::string totalDeaths = "totalDeaths";
  const std::string totalScore = "totalScore";
  const std::string totalPlatinum = "totalPlatinum";
  const std::string handGunPurchase = "handGunPurchase";
  const std::string assult1GunPurchase = "assult1GunPurchase";
  const std::string assult2GunPurchase = "assult2GunPurchase";
  const std::string assult3GunPurchase = "assult3GunPurchase";
};

// The steering choice stored under "InputType": 1 steers with the on-screen wheel, 0 with the left
// and right buttons. Nothing stored means the wheel; any other value is logged and read as the
// wheel too.
bool storedSteeringWheelMode();
void storeSteeringWheelMode(bool wheel);
// Who drives takes the stored choice each time the preferences wake (the control types name the
// vehicle's steering here when they register).
void setSteeringChoiceApplier(void (*apply)(bool wheel));

// The preference accessors: the live component when a scene holds one, otherwise an unattached
// one. Its accessors read and write the store alone, so both answer alike; the audio manager and
// the menus start in scenes that need not hold the component.
playerPreferenceManagerScript& preferenceAccessors();

}  // namespace curbside
