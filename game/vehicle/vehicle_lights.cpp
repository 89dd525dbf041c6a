// Brake and reversing lights from the driving inputs of the vehicle being driven.
#include "game/vehicle/vehicle_lights.h"

#include "engine/scene/game_object.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"

namespace curbside {

// Each brake light's own material is noted at start, then late in each frame the driving inputs
// become a braking and a reversing state, and renderers and lamp objects are touched only when one
// of them flips.
void VehicleLights::start() {
  brakeOff_.clear();
  for (const Ref<MeshRenderer>& light : brakeLights)
    brakeOff_.push_back(light ? light->sharedMaterial.get() : nullptr);
  for (const Ref<GameObject>& light : reverseLights)
    if (light) light->setActive(false);
}

void VehicleLights::lateUpdate() {
  // Only the vehicle being driven answers the pedals; the others stand dark.
  const bool driven = vehicle && vehicle->isActiveAndEnabled();
  const DrivingInput input = driven ? DrivingInputs::read() : DrivingInput{};
  const bool reversing = driven && vehicle->isReversing();
  // Reversing wins over braking, so a pedal pressed while going backwards leaves the brake lights
  // dark. An input of 0.05 or less counts as released.
  const bool braking = driven && !reversing && (input.brake > 0.05f || input.handbrake > 0.05f);
  // Indexes match because start stores an entry for null lights too; a light appended later has no
  // stored material and is skipped.
  if (braking != braking_)
    for (std::size_t i = 0; i < brakeLights.size() && i < brakeOff_.size(); ++i)
      if (brakeLights[i]) brakeLights[i]->sharedMaterial = braking ? brakeOn.get() : brakeOff_[i];
  if (reversing != reversing_)
    for (const Ref<GameObject>& light : reverseLights)
      if (light) light->setActive(reversing);
  braking_ = braking;
  reversing_ = reversing;
}

void VehicleLights::reflect(TypeInfo<VehicleLights>& t) {
  t.field("vehicle", &VehicleLights::vehicle)
      .field("brakeLights", &VehicleLights::brakeLights)
      .field("brakeOn", &VehicleLights::brakeOn)
      .field("reverseLights", &VehicleLights::reverseLights);
}

}  // namespace curbside
