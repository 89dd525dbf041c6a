// The settings panel's driving rows.
#include "game/control/driving_settings_panel.h"

#include "game/progress/driving_settings.h"

namespace curbside {

// Carries the driving settings both ways: start copies the stored values into the widgets, and the
// change handlers copy a widget's value back into DrivingSettings. A widget or label that is not
// set skips only its own part. The captions are written from the settings, not from the widgets.
void DrivingSettingsPanel::start() {
  if (sensitivity) sensitivity->setValueWithoutNotify(DrivingSettings::steerSensitivity());
  if (parkingAids) parkingAids->setIsOnWithoutNotify(DrivingSettings::parkingAids());
  if (sensorSound) sensorSound->setIsOnWithoutNotify(DrivingSettings::sensorSound());
  caption();
}

// Rewrites both captions whichever switch changed; with the parking aids on and the sound off they
// read "On" and "Off".
void DrivingSettingsPanel::caption() {
  auto show = [](const Ref<curbside::Text>& label, bool on) {
    if (label) label->text = on ? "On" : "Off";
  };
  show(parkingAidsLabel, DrivingSettings::parkingAids());
  show(sensorSoundLabel, DrivingSettings::sensorSound());
}

void DrivingSettingsPanel::onSensitivityChanged() {
  if (sensitivity) DrivingSettings::setSteerSensitivity(sensitivity->value());
}

void DrivingSettingsPanel::onParkingAidsChanged() {
  // Stored before caption runs, since caption reads the setting back; the other order would show
  // the state before the change.
  if (parkingAids) DrivingSettings::setParkingAids(parkingAids->isOn());
  caption();
}

void DrivingSettingsPanel::onSensorSoundChanged() {
  if (sensorSound) DrivingSettings::setSensorSound(sensorSound->isOn());
  caption();
}

void DrivingSettingsPanel::reflect(TypeInfo<DrivingSettingsPanel>& t) {
  t.field("sensitivity", &DrivingSettingsPanel::sensitivity)
      .field("parkingAids", &DrivingSettingsPanel::parkingAids)
      .field("sensorSound", &DrivingSettingsPanel::sensorSound)
      .field("parkingAidsLabel", &DrivingSettingsPanel::parkingAidsLabel)
      .field("sensorSoundLabel", &DrivingSettingsPanel::sensorSoundLabel);
  t.operation("onSensitivityChanged", &DrivingSettingsPanel::onSensitivityChanged)
      .operation("onParkingAidsChanged", &DrivingSettingsPanel::onParkingAidsChanged)
      .operation("onSensorSoundChanged", &DrivingSettingsPanel::onSensorSoundChanged);
}

}  // namespace curbside
