// The steering-mode toggle and keys, the controls settings panel and freezing the vehicle.
#include "game/control/control_schemes.h"

#include "control_fixture.h"
#include "engine/store/pref_store.h"
#include "game/control/orbit_camera.h"
#include "game/progress/player_preferences.h"
#include "game/progress/progress_types.h"

namespace curbside::testing {
namespace {

// Each test builds a small scene in code on a real engine, drives the component by direct calls or
// scripted keys, and reads the result back from the vehicle side. The steering tests compare the
// mode in VehicleKit with the "InputType" value in PrefStore, where 1 is the wheel and 0 the
// buttons. That mode is reached through static calls and belongs to no scene, so tests set it
// before the component is created. The freeze tests let a body fall and compare its height and
// speed around the stop and start calls.
class HandlerScene : public ControlFixture {
 public:
  explicit HandlerScene(bool startMode = true) {
    VehicleKit::setSteeringWheelMode(startMode);
    handler = &GameObject::create("Handler").addComponent<UIHandler>();
  }
  UIHandler* handler = nullptr;
};

TEST(SteeringMode, ToggleStartsWithButtonsWhateverTheModeBefore) {
  for (bool before : {true, false}) {
    HandlerScene f(before);
    f.frames(1);
    std::vector<bool> modes;
    for (int press = 0; press < 3; ++press) {
      f.handler->SwitchControls();
      modes.push_back(VehicleKit::steeringWheelMode());
    }
    // A plain inversion of the current mode would give true, false, true when the mode before is
    // false. The first press has to leave that mode at false.
    EXPECT_EQ(modes, (std::vector<bool>{false, true, false})) << "mode before " << before;
    EXPECT_EQ(f.handler->a, 1);
    // The last choice is kept for the next launch.
    EXPECT_EQ(PrefStore::getInt("InputType", -1), 0);
  }
}

TEST(SteeringMode, KeysOAndPWithPWinningInOneFrame) {
  struct Case {
    bool before, pressO, pressP, after;
  };
  // O selects the buttons and P the wheel. With both down the result is the wheel from either
  // starting mode, and with neither the mode stays as it was.
  for (Case c : {Case{true, true, false, false}, Case{false, false, true, true},
                 Case{false, true, true, true}, Case{true, true, true, true},
                 Case{false, false, false, false}}) {
    HandlerScene f(c.before);
    f.frames(1);
    if (c.pressO) f.input->keyDown(Key::o);
    if (c.pressP) f.input->keyDown(Key::p);
    f.frames(1);
    EXPECT_EQ(VehicleKit::steeringWheelMode(), c.after)
        << "O " << c.pressO << ", P " << c.pressP << ", before " << c.before;
    // Holding a key changes nothing after the frame it went down.
    VehicleKit::setSteeringWheelMode(!c.after);
    // No key was released, so a handler that read held keys instead of fresh presses would undo
    // the opposite mode just set by hand.
    f.frames(1);
    EXPECT_EQ(VehicleKit::steeringWheelMode(), !c.after);
  }
}

// The preferences wake in the start-up scene and put the stored steering on the vehicle.
TEST(SteeringMode, StoredChoiceReachesTheVehicleWhenThePreferencesWake) {
  for (bool stored : {false, true}) {
    ControlFixture f;
    registerProgressTypes();
    PrefStore::setInt("InputType", stored ? 1 : 0);
    // Starting from the opposite mode means that only the stored value can make the check pass.
    VehicleKit::setSteeringWheelMode(!stored);
    // No frame runs before the check, so the stored choice must be applied while the component is
    // being added.
    GameObject::create("Preferences").addComponent<playerPreferenceManagerScript>();
    EXPECT_EQ(VehicleKit::steeringWheelMode(), stored);
  }
  VehicleKit::setSteeringWheelMode(true);
}

TEST(SteeringMode, SettingsPanelButtons) {
  ControlFixture f;
  GameObject& panel = GameObject::create("Settings");
  panel.setActive(false);
  myhndler& settings = GameObject::create("Menu").addComponent<myhndler>();
  settings.settingpenal = &panel;
  settings.button();
  EXPECT_FALSE(VehicleKit::steeringWheelMode());
  settings.stering();
  EXPECT_TRUE(VehicleKit::steeringWheelMode());
  settings.showpenal();
  EXPECT_TRUE(panel.activeSelf());
  // gameplay() must leave an open panel open; here only hidepenl() closes it.
  settings.gameplay();
  EXPECT_TRUE(panel.activeSelf());
  settings.hidepenl();
  EXPECT_FALSE(panel.activeSelf());
  // No panel set: nothing to act on, nothing thrown.
  settings.settingpenal = nullptr;
  EXPECT_NO_THROW(settings.showpenal());
}

// The settings choice outlives the launch: it is stored, and the panel's toggles show it.
TEST(SteeringMode, SettingsChoiceIsStoredAndShownOnThePanelToggles) {
  ControlFixture f;
  GameObject& panel = GameObject::create("Settings");
  panel.setActive(false);
  myhndler& settings = panel.addComponent<myhndler>();
  settings.wheelToggle = &GameObject::create("Wheel", &panel.transform()).addComponent<Toggle>();
  settings.buttonsToggle =
      &GameObject::create("Buttons", &panel.transform()).addComponent<Toggle>();
  struct Case {
    void (myhndler::*choose)(bool);
    bool on, wheelAfter;
  };
  VehicleKit::setSteeringWheelMode(true);
  // The cases run in order on one scene, and the mode carries over. A toggle reporting "off" must
  // change nothing: chooseWheel(false) keeps the buttons chosen just before, and
  // chooseButtons(false) keeps the wheel.
  for (Case c :
       {Case{&myhndler::chooseButtons, true, false}, Case{&myhndler::chooseWheel, false, false},
        Case{&myhndler::chooseWheel, true, true}, Case{&myhndler::chooseButtons, false, true}}) {
    (settings.*c.choose)(c.on);
    EXPECT_EQ(VehicleKit::steeringWheelMode(), c.wheelAfter);
    EXPECT_EQ(PrefStore::getInt("InputType", -1), c.wheelAfter ? 1 : 0);
  }
  settings.button();
  EXPECT_EQ(PrefStore::getInt("InputType", -1), 0);
  // The panel has been inactive up to here, so the toggles must pick up the choice stored by
  // button() as it opens.
  panel.setActive(true);
  EXPECT_FALSE(settings.wheelToggle->isOn());
  EXPECT_TRUE(settings.buttonsToggle->isOn());
  // button() left the buttons selected, and the mode would otherwise outlive this scene.
  VehicleKit::setSteeringWheelMode(true);
}

// A boxed body placed 10 units up with no ground under it, so it falls freely unless the freeze
// component holds it.
class FreezeScene : public ControlFixture {
 public:
  FreezeScene() {
    GameObject& car = GameObject::create("Car");
    car.transform().setPosition({0, 10, 0});
    body = &car.addComponent<Rigidbody>();
    car.addComponent<BoxCollider>();
    freeze = &GameObject::create("Buttons").addComponent<brke>();
    freeze->playerr = body;
  }
  float height() const { return body->transform().position().y; }
  Rigidbody* body = nullptr;
  brke* freeze = nullptr;
};

TEST(Freeze, StopHoldsTheVehicleWhereItStoodAndStartLetsPhysicsMoveItAgain) {
  FreezeScene f;
  f.frames(20);
  float falling = f.body->velocity().y;
  ASSERT_LT(falling, -1);
  f.freeze->stopp();
  // The reference height is taken after one frame in the stopped state, and the next 30 frames
  // must then match it.
  f.frames(1);
  float held = f.height();
  f.frames(30);
  EXPECT_FLOAT_EQ(f.height(), held);
  f.freeze->strtt();
  f.frames(10);
  EXPECT_LT(f.height(), held - 0.05f);
  // Released from rest: it falls again from zero speed, not from the speed it had.
  EXPECT_GT(f.body->velocity().y, falling);
}

TEST(Freeze, StartAloneChangesNothing) {
  // Both runs use a new scene and the same 20 frames, so the start call is the only difference and
  // the heights can be compared directly.
  auto fall = [](bool pressStart) {
    FreezeScene f;
    f.frames(10);
    if (pressStart) f.freeze->strtt();
    f.frames(10);
    EXPECT_FALSE(f.body->isKinematic);
    return f.height();
  };
  float untouched = fall(false);
  EXPECT_FLOAT_EQ(fall(true), untouched);
}

TEST(Freeze, NoBodySetDoesNothing) {
  ControlFixture f;
  brke& freeze = GameObject::create("Buttons").addComponent<brke>();
  // playerr is left unset, so both calls have to cope with a missing body.
  EXPECT_NO_THROW(freeze.stopp());
  EXPECT_NO_THROW(freeze.strtt());
}

}  // namespace
}  // namespace curbside::testing
