// UIHandler, myhndler and brke: steering mode, the camera button and freezing the vehicle.
#include "game/control/control_schemes.h"

#include "engine/input/input.h"
#include "game/control/orbit_camera.h"
#include "game/progress/player_preferences.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {

void UIHandler::start() {
  if (OrbitCamera* orbit = orbitcm.get()) orbit->setEnabled(true);
}

void UIHandler::update() {
  if (Input::getKeyDown(Key::o)) chooseSteering(false);
  if (Input::getKeyDown(Key::p)) chooseSteering(true);
}

// A choice made on the road is the player's choice too: it is kept for the next launch.
void UIHandler::chooseSteering(bool wheel) {
  VehicleKit::setSteeringWheelMode(wheel);
  storeSteeringWheelMode(wheel);
}

void UIHandler::SwitchControls() {
  chooseSteering(a != 0);
  a = a == 0 ? 1 : 0;
}

void UIHandler::camSwitching() {
  if (b < 0 || b > 3) return;
  OrbitCamera* orbit = orbitcm.get();
  GameObject* chase = chasecam.get();
  if (b < 3) {
    if (orbit) orbit->setEnabled(false);
    // The rig goes live first: the framing is set on the active chase camera.
    if (chase) chase->setActive(true);
    VehicleKit::setChaseDistance(kChaseFramings[b].distance);
    VehicleKit::setChaseHeight(kChaseFramings[b].height);
    ++b;
    return;
  }
  VehicleKit::setChaseDistance(kChaseFramings[2].distance);
  VehicleKit::setChaseHeight(kChaseFramings[2].height);
  if (orbit) orbit->setEnabled(true);
  if (chase) chase->setActive(false);
  b = 0;
  // From here on keys O and P do nothing in this scene; the buttons still work.
  setEnabled(false);
}

void UIHandler::reflect(TypeInfo<UIHandler>& t) {
  t.field("a", &UIHandler::a)
      .field("b", &UIHandler::b)
      .field("orbitcm", &UIHandler::orbitcm)
      .field("chasecam", &UIHandler::chasecam);
  t.operation("SwitchControls", &UIHandler::SwitchControls)
      .operation("camSwitching", &UIHandler::camSwitching);
}

void myhndler::onEnable() {
  const bool wheel = VehicleKit::steeringWheelMode();
  if (Toggle* t = wheelToggle.get()) t->setIsOnWithoutNotify(wheel);
  if (Toggle* t = buttonsToggle.get()) t->setIsOnWithoutNotify(!wheel);
}

void myhndler::stering() {
  VehicleKit::setSteeringWheelMode(true);
  storeSteeringWheelMode(true);
}

void myhndler::button() {
  VehicleKit::setSteeringWheelMode(false);
  storeSteeringWheelMode(false);
}

// A toggle group turns one toggle off as it turns the other on; only the one turned on counts.
void myhndler::chooseWheel(bool on) {
  if (on) stering();
}

void myhndler::chooseButtons(bool on) {
  if (on) button();
}

void myhndler::showpenal() {
  if (GameObject* panel = settingpenal.get()) panel->setActive(true);
}

void myhndler::hidepenl() {
  if (GameObject* panel = settingpenal.get()) panel->setActive(false);
}

void myhndler::reflect(TypeInfo<myhndler>& t) {
  t.field("settingpenal", &myhndler::settingpenal)
      .field("wheelToggle", &myhndler::wheelToggle)
      .field("buttonsToggle", &myhndler::buttonsToggle);
  t.operation("stering", &myhndler::stering)
      .operation("button", &myhndler::button)
      .operation("chooseWheel", &myhndler::chooseWheel)
      .operation("chooseButtons", &myhndler::chooseButtons)
      .operation("showpenal", &myhndler::showpenal)
      .operation("hidepenl", &myhndler::hidepenl)
      .operation("gameplay", &myhndler::gameplay);
}

void brke::stopp() {
  if (Rigidbody* body = playerr.get()) body->isKinematic = true;
}

void brke::strtt() {
  if (Rigidbody* body = playerr.get()) body->isKinematic = false;
}

void brke::reflect(TypeInfo<brke>& t) {
  t.field("playerr", &brke::playerr);
  t.operation("stopp", &brke::stopp).operation("strtt", &brke::strtt);
}

}  // namespace curbside
