// TruckSwitchManager: keeps the vehicle chosen in the garage, removes the other slots and points
// the chase camera at the kept one as the gameplay scene starts.
#pragma once

#include <array>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"

namespace curbside {

class ChaseCamera;

// Keeps the vehicle chosen in the garage and removes the others as the level starts.
class TruckSwitchManager : public Behaviour {
 public:
  static constexpr int kSlotCount = 6;

  // Garage index of the vehicle to drive; written by the garage, lives for the process.
  static int SELECTED_TRUCK;

  Ref<ChaseCamera> cam;
  Ref<GameObject> p1, p2, p3, p4, p5, p6;

  void start() override;

  // The argument is a vehicle index, whatever its name says; outside 0..5 nothing happens.
  void switchManager(int levelNumber);
  void nowInP1();
  void nowInP2();
  void nowInP3();
  void nowInP4();
  void nowInP5();
  void nowInP6();
  // Kept for the buttons that name them; the vehicle package decides the steering itself.
  // The slot the garage's choice keeps, or null when the choice is out of range (then every
  // slot stays, as the scene placed them).
  GameObject* chosenSlot() const;
  void useStreeingNow() {}
  void useBTNnow() {}
  void useTiltNow() {}

  static void reflect(TypeInfo<TruckSwitchManager>& t);

 private:
  std::array<GameObject*, kSlotCount> slots() const;
  void keepSlot(int index);
};

}  // namespace curbside
