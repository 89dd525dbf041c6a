// The vehicle kept from the garage's choice, the slots removed and the chase camera's target.
#include "game/control/vehicle_switch.h"

#include "control_fixture.h"
#include "engine/core/log.h"
#include "engine/scene/statics_registry.h"
#include "game/vehicle/chase_camera.h"

namespace curbside::testing {
namespace {

class SwitchScene : public ControlFixture {
 public:
  SwitchScene() {
    GameObject& rig = GameObject::create("ChaseRig");
    camera = &rig.addComponent<ChaseCamera>();
    GameObject& placed = GameObject::create("Placed");
    camera->target = &placed.transform();
    GameObject& holder = GameObject::create("Switch");
    manager = &holder.addComponent<TruckSwitchManager>();
    manager->cam = camera;
    Ref<GameObject>* slots[] = {&manager->p1, &manager->p2, &manager->p3,
                                &manager->p4, &manager->p5, &manager->p6};
    for (int i = 0; i < 6; ++i) {
      GameObject& car = GameObject::create("Slot" + std::to_string(i));
      car.setActive(false);  // the kept one is switched on by the manager
      *slots[i] = &car;
      slotRefs[i] = &car;
    }
  }

  ChaseCamera* camera = nullptr;
  TruckSwitchManager* manager = nullptr;
  Ref<GameObject> slotRefs[6];  // none once destroyed; find() does not see inactive objects
  GameObject* slot(int i) const { return slotRefs[i].get(); }
};

TEST(VehicleSwitch, KeepsTheChosenSlotOnlyForIndicesZeroToFive) {
  struct Case {
    int selected;
    int kept;  // -1: every slot stays as placed
  };
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{5, 5}, Case{6, -1}, Case{-1, -1}}) {
    SwitchScene f;
    TruckSwitchManager::SELECTED_TRUCK = c.selected;
    f.frames(2);
    for (int i = 0; i < 6; ++i) {
      GameObject* slot = f.slot(i);
      bool expectPresent = c.kept < 0 || i == c.kept;
      ASSERT_EQ(slot != nullptr, expectPresent) << "selected " << c.selected << ", slot " << i;
      if (slot) EXPECT_EQ(slot->activeSelf(), i == c.kept) << "selected " << c.selected;
    }
    Transform* expected =
        c.kept < 0 ? &f.find("Placed")->transform() : &f.slot(c.kept)->transform();
    EXPECT_EQ(f.camera->target.get(), expected) << "selected " << c.selected;
  }
}

TEST(VehicleSwitch, ReadsTheChoiceAsTheSceneStartsNotWhenCreated) {
  SwitchScene f;
  TruckSwitchManager::SELECTED_TRUCK = 4;
  f.frames(2);
  EXPECT_NE(f.slot(4), nullptr);
  EXPECT_EQ(f.slot(0), nullptr);
  EXPECT_EQ(StaticsRegistry::snapshot()["TruckSwitchManager.SELECTED_TRUCK"], 4);
}

TEST(VehicleSwitch, AnEmptyOrRepeatedSlotNeverRemovesTheKeptVehicle) {
  {
    // Slot 2 empty and slot 5 naming the kept vehicle again: no error, the kept one stays.
    SwitchScene f;
    f.manager->p3 = nullptr;
    f.manager->p6 = f.manager->p2;
    TruckSwitchManager::SELECTED_TRUCK = 1;
    LogCapture log;
    f.frames(2);
    EXPECT_EQ(log.count(LogLevel::error), 0);
    ASSERT_NE(f.slot(1), nullptr);
    EXPECT_TRUE(f.slot(1)->activeSelf());
    EXPECT_EQ(f.camera->target.get(), &f.slot(1)->transform());
    for (int gone : {0, 3, 4}) EXPECT_EQ(f.slot(gone), nullptr) << gone;
  }
  // Choosing an empty slot keeps nothing and leaves the camera where it was pointed.
  SwitchScene f;
  f.manager->p3 = nullptr;
  TruckSwitchManager::SELECTED_TRUCK = 2;
  f.frames(2);
  EXPECT_EQ(f.camera->target.get(), &f.find("Placed")->transform());
  EXPECT_EQ(f.slot(0), nullptr);
  EXPECT_NE(f.slot(2), nullptr) << "the emptied slot's object is no longer the manager's";
}

}  // namespace
}  // namespace curbside::testing
