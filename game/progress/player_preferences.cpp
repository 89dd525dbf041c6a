// The player's stored progress and settings: one typed accessor per key, and the first-run grant.
#include "game/progress/player_preferences.h"

#include <cstdint>

#include "engine/core/log.h"
#include "engine/store/pref_store.h"
#include "game/progress/cash_balance.h"

namespace curbside {
namespace {

// Stored counters wrap like 32-bit integers instead of overflowing into undefined behaviour.
void addInt(const std::string& key, int amount) {
  // Reads and writes the player's counters and settings through PrefStore, one key per value.
  // Adding setters go through addInt or addFloat, which read the stored value and write back the
  // sum; replacing setters overwrite it. On waking, the component offers itself as the shared
  // instance, pays the first-run grant and hands the stored steering choice to a registered
  // function. The free functions at the end let code reach the same store when no component is
  // live.
  auto sum =
      static_cast<std::uint32_t>(PrefStore::getInt(key, 0)) + static_cast<std::uint32_t>(amount);
  // The sum was taken unsigned, where overflow is defined: 2147483647 plus 1 is stored as
  // -2147483648.
  PrefStore::setInt(key, static_cast<std::int32_t>(sum));
}

// An absent key counts as 0, so the first call stores the amount itself.
void addFloat(const std::string& key, float amount) {
  PrefStore::setFloat(key, PrefStore::getFloat(key, 0.0f) + amount);
}

// Set once when the control types register; the store itself knows nothing of vehicles.
void (*steeringChoiceApplier)(bool wheel) = nullptr;

}  // namespace

// The first component to wake stays the shared instance for as long as it lives. A later one
// leaves that reference alone but still runs the grant check and applies the steering, so both
// steps must stand being repeated.
void playerPreferenceManagerScript::awake() {
  // A reference to a component of an unloaded scene already reads as none.
  if (!instance) instance = this;
  grantFirstRunBundle();
  // The start-up scene holds this component, so the chosen steering is in place before any drive.
  if (steeringChoiceApplier) steeringChoiceApplier(storedSteeringWheelMode());
}

// Pays only while both "totalCash" and the marker under "key" read 0. A store that already holds
// cash gets nothing, and its marker is left unset.
void playerPreferenceManagerScript::grantFirstRunBundle() {
  // Both guards hold on every creation, so a second component finds the grant made.
  if (PrefStore::getInt(totalCash, 0) != 0) return;
  // This guard matters once the cash is back at 0: after the grant, SetTotalCash(-1000) can bring
  // "totalCash" to 0, which passes the test above but stops here.
  if (PrefStore::getInt(key, 0) != 0) return;
  addInt(totalCash, kFirstRunCash);
  // Added rather than set, so bullets already in the store are kept: 5 becomes 15.
  addInt(bulletpurchase, 10);
  addInt(bulletpurchaseAK, 20);
  // "totalCash" is shown and spent nowhere; the same grant goes to the balance the garage
  // spends, so a new player starts with cash in hand.
  Solaris::credit(kFirstRunCash);
  // From here on the marker alone turns the grant away, whatever later happens to the cash.
  PrefStore::setInt(key, 1);
}

// Adding setters.
void playerPreferenceManagerScript::SetTotalGolds(int a) {
  // The argument is a change, not a new total: with 20 stored, 5 leaves 25 and -30 leaves -10.
  addInt(totalGolds, a);
}
void playerPreferenceManagerScript::SetTotalbomb1_InHand(int a) {
  addInt(totalbomb1_inhand, a);
}
void playerPreferenceManagerScript::SetTotalc4_BombInHand(int a) {
  addInt(c4bombinhand, a);
}
// Moves the stored level by the argument, unlike SetCurrentSelectedLevel, which overwrites:
// SetLevel(1) turns 4 into 5.
void playerPreferenceManagerScript::SetLevel(int a) {
  addInt(Level, a);
}
// Changes "totalCash" alone and does not credit the Solaris balance. The same key is one of the
// two guards on the first-run grant.
void playerPreferenceManagerScript::SetTotalCash(int a) {
  addInt(totalCash, a);
}
// Adds to the key that Setbulletpurchases overwrites: after the grant of 10, a call with 15 leaves
// 25.
void playerPreferenceManagerScript::Setbulletpurchaseincrement(int a) {
  addInt(bulletpurchase, a);
}
void playerPreferenceManagerScript::SetbulletpurchaseAKincrement(int a) {
  addInt(bulletpurchaseAK, a);
}
// The one adding setter that works on a float: 0.25 on a stored 0.5 leaves 0.75. To reach a given
// value, pass its difference from GetSlideValue.
void playerPreferenceManagerScript::SetSlideValue(float a) {
  addFloat(slidevalue, a);
}
// The kill50, kill100 and kill250 counters are separate keys, so a kill that should count towards
// all three needs three calls.
void playerPreferenceManagerScript::Setkill50(int a) {
  addInt(kill50, a);
}
void playerPreferenceManagerScript::Setkill100(int a) {
  addInt(kill100, a);
}
void playerPreferenceManagerScript::Setkill250(int a) {
  addInt(kill250, a);
}
void playerPreferenceManagerScript::SetPlayerDeath(int a) {
  addInt(playerDeath, a);
}
void playerPreferenceManagerScript::SetstealVehicle(int a) {
  addInt(stealVehicle, a);
}
void playerPreferenceManagerScript::SetdriveTaxi(int a) {
  addInt(driveTaxi, a);
}
void playerPreferenceManagerScript::SetcompleteLevelfive(int a) {
  addInt(completeLevelfive, a);
}
void playerPreferenceManagerScript::SetcompleteAllpoints(int a) {
  addInt(completeAllpoints, a);
}
// Each task has a counter of its own, and a repeated call counts again. No upper limit is applied
// here, so a caller that wants one must test the getter first.
void playerPreferenceManagerScript::SetTask1(int a) {
  addInt(task1, a);
}
void playerPreferenceManagerScript::SetTask2(int a) {
  addInt(task2, a);
}
void playerPreferenceManagerScript::SetTask3(int a) {
  addInt(task3, a);
}
void playerPreferenceManagerScript::SetTask4(int a) {
  addInt(task4, a);
}
void playerPreferenceManagerScript::SetTask5(int a) {
  addInt(task5, a);
}
void playerPreferenceManagerScript::SetTask6(int a) {
  addInt(task6, a);
}
void playerPreferenceManagerScript::SetTask7(int a) {
  addInt(task7, a);
}

// Replacing setters.
void playerPreferenceManagerScript::SetTotalLevelsInGame(int a) {
  // Here and in the setters below the argument becomes the stored value, so repeating a call
  // changes nothing further.
  PrefStore::setInt(TotalLevelsInGame, a);
}
// Writes the key that LevelInPlay::choose also writes, but leaves LevelInPlay::index as it was.
// Code that starts a level should call choose, which sets both.
void playerPreferenceManagerScript::SetCurrentSelectedLevel(int a) {
  PrefStore::setInt(CurrentSelectedLevel, a);
}
void playerPreferenceManagerScript::SetAutoPlayLevels(int a) {
  PrefStore::setInt(AutoPlayLevels, a);
}
void playerPreferenceManagerScript::SetdefaultSkin(int a) {
  PrefStore::setInt(defaultSkin, a);
}
void playerPreferenceManagerScript::Setskin1(int a) {
  PrefStore::setInt(skin1, a);
}
void playerPreferenceManagerScript::Setskin2(int a) {
  PrefStore::setInt(skin2, a);
}
void playerPreferenceManagerScript::Setskin3(int a) {
  PrefStore::setInt(skin3, a);
}
void playerPreferenceManagerScript::Setskin4(int a) {
  PrefStore::setInt(skin4, a);
}
void playerPreferenceManagerScript::Setskin5(int a) {
  PrefStore::setInt(skin5, a);
}
void playerPreferenceManagerScript::Setskin6(int a) {
  PrefStore::setInt(skin6, a);
}
// Stored as given, with no range check, so the caller keeps the value within what the audio side
// accepts.
void playerPreferenceManagerScript::setMusicSensitivity(float input) {
  PrefStore::setFloat(MusicSensitivity, input);
}
void playerPreferenceManagerScript::setSoundSensitivity(float input) {
  PrefStore::setFloat(SoundSensitivity, input);
}
// Discards the old count, including the 10 from the first-run grant; use
// Setbulletpurchaseincrement to add to it.
void playerPreferenceManagerScript::Setbulletpurchases(int a) {
  PrefStore::setInt(bulletpurchase, a);
}
void playerPreferenceManagerScript::SetbulletpurchasesAK(int a) {
  PrefStore::setInt(bulletpurchaseAK, a);
}
void playerPreferenceManagerScript::SetRetryLevel(int a) {
  PrefStore::setInt(RetryLevel, a);
}
void playerPreferenceManagerScript::SetRetryLevelCheck(int a) {
  PrefStore::setInt(RetryLevelCheck, a);
}
// Takes any integer, but storedSteeringWheelMode understands just 0 and 1. This writes the store
// without calling the steering applier, so the setting reaches it when a component next wakes.
void playerPreferenceManagerScript::setInput(int input) {
  PrefStore::setInt(InputType, input);
}
void playerPreferenceManagerScript::setTouchSensitivity(int input) {
  PrefStore::setInt(TouchSensitivity, input);
}
void playerPreferenceManagerScript::setGyroSensitivity(int input) {
  PrefStore::setInt(GyroSensitivity, input);
}

// Getters.
int playerPreferenceManagerScript::GetTotalGolds() const {
  return PrefStore::getInt(totalGolds, 0);
}
int playerPreferenceManagerScript::GetTotalbomb1_InHand() const {
  return PrefStore::getInt(totalbomb1_inhand, 0);
}
int playerPreferenceManagerScript::GetTotalc4_BombInHand() const {
  return PrefStore::getInt(c4bombinhand, 0);
}
// Reads as 1 when nothing is stored, where the other integer getters read as 0.
int playerPreferenceManagerScript::GetTotalLevelsInGame() const {
  return PrefStore::getInt(TotalLevelsInGame, 1);
}
int playerPreferenceManagerScript::GetLevel() const {
  return PrefStore::getInt(Level, 0);
}
// Zero-based like LevelInPlay::index, since choose stores its index here unchanged; the default 0
// is therefore the first level.
int playerPreferenceManagerScript::GetCurrentSelectedLevel() const {
  return PrefStore::getInt(CurrentSelectedLevel, 0);
}
int playerPreferenceManagerScript::GetAutoPlayLevels() const {
  return PrefStore::getInt(AutoPlayLevels, 0);
}
int playerPreferenceManagerScript::GetdefaultSkin() const {
  return PrefStore::getInt(defaultSkin, 0);
}
int playerPreferenceManagerScript::Getskin1() const {
  return PrefStore::getInt(skin1, 0);
}
int playerPreferenceManagerScript::Getskin2() const {
  return PrefStore::getInt(skin2, 0);
}
int playerPreferenceManagerScript::Getskin3() const {
  return PrefStore::getInt(skin3, 0);
}
int playerPreferenceManagerScript::Getskin4() const {
  return PrefStore::getInt(skin4, 0);
}
int playerPreferenceManagerScript::Getskin5() const {
  return PrefStore::getInt(skin5, 0);
}
int playerPreferenceManagerScript::Getskin6() const {
  return PrefStore::getInt(skin6, 0);
}
// Until the player stores a value, music reads as 0.2 and sound as 1.0. A stored 0 is still
// returned as 0, because the default stands in for an absent key only.
float playerPreferenceManagerScript::getMusicSensitivity() const {
  return PrefStore::getFloat(MusicSensitivity, 0.2f);
}
float playerPreferenceManagerScript::getSoundSensitivity() const {
  return PrefStore::getFloat(SoundSensitivity, 1.0f);
}
int playerPreferenceManagerScript::GetTotalCash() const {
  return PrefStore::getInt(totalCash, 0);
}
// Reads the single count shared by the grant, the replacing setter and the adding one.
int playerPreferenceManagerScript::Getbulletpurchase() const {
  return PrefStore::getInt(bulletpurchase, 0);
}
int playerPreferenceManagerScript::GetbulletpurchaseAK() const {
  return PrefStore::getInt(bulletpurchaseAK, 0);
}
int playerPreferenceManagerScript::GetRetryLevel() const {
  return PrefStore::getInt(RetryLevel, 0);
}
int playerPreferenceManagerScript::GetRetryLevelCheck() const {
  return PrefStore::getInt(RetryLevelCheck, 0);
}
// Must read with getFloat, to match the float that addFloat stores.
float playerPreferenceManagerScript::GetSlideValue() const {
  return PrefStore::getFloat(slidevalue, 0.0f);
}
int playerPreferenceManagerScript::Getkill50() const {
  return PrefStore::getInt(kill50, 0);
}
int playerPreferenceManagerScript::Getkill100() const {
  return PrefStore::getInt(kill100, 0);
}
int playerPreferenceManagerScript::Getkill250() const {
  return PrefStore::getInt(kill250, 0);
}
int playerPreferenceManagerScript::GetPlayerDeath() const {
  return PrefStore::getInt(playerDeath, 0);
}
int playerPreferenceManagerScript::GetstealVehicle() const {
  return PrefStore::getInt(stealVehicle, 0);
}
int playerPreferenceManagerScript::GetdriveTaxi() const {
  return PrefStore::getInt(driveTaxi, 0);
}
int playerPreferenceManagerScript::GetcompleteLevelfive() const {
  return PrefStore::getInt(completeLevelfive, 0);
}
int playerPreferenceManagerScript::GetcompleteAllpoints() const {
  return PrefStore::getInt(completeAllpoints, 0);
}
int playerPreferenceManagerScript::GetTask1() const {
  return PrefStore::getInt(task1, 0);
}
int playerPreferenceManagerScript::GetTask2() const {
  return PrefStore::getInt(task2, 0);
}
int playerPreferenceManagerScript::GetTask3() const {
  return PrefStore::getInt(task3, 0);
}
int playerPreferenceManagerScript::GetTask4() const {
  return PrefStore::getInt(task4, 0);
}
int playerPreferenceManagerScript::GetTask5() const {
  return PrefStore::getInt(task5, 0);
}
int playerPreferenceManagerScript::GetTask6() const {
  return PrefStore::getInt(task6, 0);
}
int playerPreferenceManagerScript::GetTask7() const {
  return PrefStore::getInt(task7, 0);
}
// Gives the raw number, and 0 when nothing is stored. storedSteeringWheelMode reads an absent key
// as the wheel instead, so ask that function which steering applies.
int playerPreferenceManagerScript::getInput() const {
  return PrefStore::getInt(InputType, 0);
}
int playerPreferenceManagerScript::getTouchSensitivity() const {
  return PrefStore::getInt(TouchSensitivity, 0);
}
int playerPreferenceManagerScript::getGyroSensitivity() const {
  return PrefStore::getInt(GyroSensitivity, 0);
}

void playerPreferenceManagerScript::reflect(TypeInfo<playerPreferenceManagerScript>& t) {
  // Key names are fixed, so there are no fields; setters may be bound to buttons.
  using P = playerPreferenceManagerScript;
  // The strings are the names a button binding looks up, so keep them when a method is renamed. A
  // new setter needs an entry here before a button can call it; getters are not registered.
  t.operation("SetTotalGolds", &P::SetTotalGolds)
      .operation("SetTotalbomb1_InHand", &P::SetTotalbomb1_InHand)
      .operation("SetTotalc4_BombInHand", &P::SetTotalc4_BombInHand)
      .operation("SetTotalLevelsInGame", &P::SetTotalLevelsInGame)
      .operation("SetLevel", &P::SetLevel)
      .operation("SetCurrentSelectedLevel", &P::SetCurrentSelectedLevel)
      .operation("SetAutoPlayLevels", &P::SetAutoPlayLevels)
      .operation("SetdefaultSkin", &P::SetdefaultSkin)
      .operation("Setskin1", &P::Setskin1)
      .operation("Setskin2", &P::Setskin2)
      .operation("Setskin3", &P::Setskin3)
      .operation("Setskin4", &P::Setskin4)
      .operation("Setskin5", &P::Setskin5)
      .operation("Setskin6", &P::Setskin6)
      .operation("setMusicSensitivity", &P::setMusicSensitivity)
      .operation("setSoundSensitivity", &P::setSoundSensitivity)
      .operation("SetTotalCash", &P::SetTotalCash)
      .operation("Setbulletpurchases", &P::Setbulletpurchases)
      .operation("Setbulletpurchaseincrement", &P::Setbulletpurchaseincrement)
      .operation("SetbulletpurchasesAK", &P::SetbulletpurchasesAK)
      .operation("SetbulletpurchaseAKincrement", &P::SetbulletpurchaseAKincrement)
      .operation("SetRetryLevel", &P::SetRetryLevel)
      .operation("SetRetryLevelCheck", &P::SetRetryLevelCheck)
      .operation("SetSlideValue", &P::SetSlideValue)
      .operation("Setkill50", &P::Setkill50)
      .operation("Setkill100", &P::Setkill100)
      .operation("Setkill250", &P::Setkill250)
      .operation("SetPlayerDeath", &P::SetPlayerDeath)
      .operation("SetstealVehicle", &P::SetstealVehicle)
      .operation("SetdriveTaxi", &P::SetdriveTaxi)
      .operation("SetcompleteLevelfive", &P::SetcompleteLevelfive)
      .operation("SetcompleteAllpoints", &P::SetcompleteAllpoints)
      .operation("SetTask1", &P::SetTask1)
      .operation("SetTask2", &P::SetTask2)
      .operation("SetTask3", &P::SetTask3)
      .operation("SetTask4", &P::SetTask4)
      .operation("SetTask5", &P::SetTask5)
      .operation("SetTask6", &P::SetTask6)
      .operation("SetTask7", &P::SetTask7)
      .operation("setInput", &P::setInput)
      .operation("setTouchSensitivity", &P::setTouchSensitivity)
      .operation("setGyroSensitivity", &P::setGyroSensitivity);
}

bool storedSteeringWheelMode() {
  // Must stay equal to the component's InputType field, through which setInput writes. That field
  // is private to the class, so this free function spells the name again.
  constexpr char kKey[] = "InputType";
  // An absent key settles the answer before a value is read, so a new player gets the wheel and no
  // warning.
  if (!PrefStore::hasKey(kKey)) return true;
  const std::int32_t stored = PrefStore::getInt(kKey, 1);
  // 0 returns false and 1 returns true, while 2 falls through to the warning. The stored number is
  // not corrected, so the warning comes back on each read until a valid choice is stored.
  if (stored == 0 || stored == 1) return stored == 1;
  Log::warning("stored preference \"InputType\" is " + std::to_string(stored) +
               ", expected 1 (steering wheel) or 0 (buttons); steering with the wheel");
  return true;
}

// Keeps the function without calling it. awake makes the call, so register before the component
// wakes if that waking is to apply the choice. A second registration replaces the first, and null
// switches the step off.
void setSteeringChoiceApplier(void (*apply)(bool wheel)) {
  steeringChoiceApplier = apply;
}

// Writes through setInput so that the key name comes from the component. Only 1 or 0 can be stored
// this way, both of which storedSteeringWheelMode accepts.
void storeSteeringWheelMode(bool wheel) {
  preferenceAccessors().setInput(wheel ? 1 : 0);
}

// Call this each time rather than keeping the reference: it may name a component that ends with
// its scene.
playerPreferenceManagerScript& preferenceAccessors() {
  if (playerPreferenceManagerScript* live = playerPreferenceManagerScript::instance.get())
    return *live;
  // Created on first need and kept until the process ends. Nothing here wakes it, so using it
  // neither makes it the shared instance nor pays the first-run grant.
  static playerPreferenceManagerScript unattached;
  return unattached;
}

}  // namespace curbside
