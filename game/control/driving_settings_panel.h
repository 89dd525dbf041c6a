// DrivingSettingsPanel: the settings rows for steering sensitivity, the parking aids and the
// sensors' sound, showing and storing the player's driving settings.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

namespace curbside {

// The driving rows of the settings panel.
class DrivingSettingsPanel : public Behaviour {
 public:
  Ref<Slider> sensitivity;  // DrivingSettings::kMinSensitivity .. kMaxSensitivity
  Ref<Toggle> parkingAids;
  Ref<Toggle> sensorSound;
  // The switches' captions, "On" or "Off" as they stand.
  Ref<curbside::Text> parkingAidsLabel;
  Ref<curbside::Text> sensorSoundLabel;

  // Shows the stored settings without storing them again.
  void start() override;
  // Bound to the widgets' value-changed events in the scene.
  void onSensitivityChanged();
  void onParkingAidsChanged();
  void onSensorSoundChanged();

  static void reflect(TypeInfo<DrivingSettingsPanel>& t);

 private:
  void caption();
};

}  // namespace curbside
