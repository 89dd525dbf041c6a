// TruckSwitchManager: the vehicle choice at gameplay start.
#include "game/control/vehicle_switch.h"

#include "game/progress/driving_settings.h"
#include "game/vehicle/vehicle_controller.h"

#include "engine/scene/engine.h"
#include "engine/scene/world.h"
#include "game/vehicle/chase_camera.h"

namespace curbside {

// Keeps one vehicle of the scene's slots and destroys the others. The start of the scene,
// switchManager and the numbered button operations all end in keepSlot, which activates the kept
// object, passes the player's steering sensitivity to its controllers and aims the camera at it.
// Destroyed vehicles do not come back, so the choice holds for as long as the scene lasts.
// SELECTED_TRUCK is static, so a choice set before the scene loads is still there when start reads
// it.
int TruckSwitchManager::SELECTED_TRUCK = 0;

void TruckSwitchManager::start() {
  switchManager(SELECTED_TRUCK);
}

// Numbers count from 0, so 0 picks p1 and 5 picks p6; a number out of range changes nothing and
// leaves the vehicles as they are.
void TruckSwitchManager::switchManager(int levelNumber) {
  if (levelNumber >= 0 && levelNumber < kSlotCount) keepSlot(levelNumber);
}

void TruckSwitchManager::nowInP1() {
  keepSlot(0);
}
void TruckSwitchManager::nowInP2() {
  keepSlot(1);
}
void TruckSwitchManager::nowInP3() {
  keepSlot(2);
}
void TruckSwitchManager::nowInP4() {
  keepSlot(3);
}
void TruckSwitchManager::nowInP5() {
  keepSlot(4);
}
void TruckSwitchManager::nowInP6() {
  keepSlot(5);
}

// Null both for a choice out of range and for a slot with nothing in it, so a caller has to check
// the result.
GameObject* TruckSwitchManager::chosenSlot() const {
  if (SELECTED_TRUCK < 0 || SELECTED_TRUCK >= kSlotCount) return nullptr;
  return slots()[static_cast<std::size_t>(SELECTED_TRUCK)];
}

std::array<GameObject*, TruckSwitchManager::kSlotCount> TruckSwitchManager::slots() const {
  return {p1.get(), p2.get(), p3.get(), p4.get(), p5.get(), p6.get()};
}

// The index is used unchecked: switchManager tests its number first, and the button operations
// pass constants from 0 to 5.
void TruckSwitchManager::keepSlot(int index) {
  const auto all = slots();
  GameObject* kept = all[index];
  // An empty or already removed slot keeps nothing; the others still go, so no spare vehicle
  // is left driving about the level.
  if (kept) {
    kept->setActive(true);
    for (VehicleController* car : kept->getComponentsInChildren<VehicleController>(true))
      car->steerSensitivity = DrivingSettings::steerSensitivity();
  }
  World& world = Engine::current().world();
  for (GameObject* slot : all) {
    // A slot set to the same object as the kept one must not take the kept vehicle with it.
    if (slot && slot != kept && !slot->isDestroying()) world.destroy(*slot);
  }
  // With nothing kept, the camera's target is not touched here.
  if (kept && cam) cam->target = &kept->transform();
}

void TruckSwitchManager::reflect(TypeInfo<TruckSwitchManager>& t) {
  t.field("cam", &TruckSwitchManager::cam)
      .field("p1", &TruckSwitchManager::p1)
      .field("p2", &TruckSwitchManager::p2)
      .field("p3", &TruckSwitchManager::p3)
      .field("p4", &TruckSwitchManager::p4)
      .field("p5", &TruckSwitchManager::p5)
      .field("p6", &TruckSwitchManager::p6);
  t.operation("switchManager", &TruckSwitchManager::switchManager)
      .operation("nowInP1", &TruckSwitchManager::nowInP1)
      .operation("nowInP2", &TruckSwitchManager::nowInP2)
      .operation("nowInP3", &TruckSwitchManager::nowInP3)
      .operation("nowInP4", &TruckSwitchManager::nowInP4)
      .operation("nowInP5", &TruckSwitchManager::nowInP5)
      .operation("nowInP6", &TruckSwitchManager::nowInP6)
      .operation("useStreeingNow", &TruckSwitchManager::useStreeingNow)
      .operation("useBTNnow", &TruckSwitchManager::useBTNnow)
      .operation("useTiltNow", &TruckSwitchManager::useTiltNow);
}

}  // namespace curbside
