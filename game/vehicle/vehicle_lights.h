// VehicleLights: the rear lights of a vehicle answer its driver: the brake lights glow while a
// brake is pressed and the reversing lights come on while it drives backwards.
#pragma once

#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

class VehicleController;

// Lights the vehicle's brake and reversing lights from its driver's pedals.
class VehicleLights : public Behaviour {
 public:
  Ref<VehicleController> vehicle;
  std::vector<Ref<MeshRenderer>> brakeLights;  // drawn in brakeOn while braking
  Ref<Material> brakeOn;
  std::vector<Ref<GameObject>> reverseLights;  // shown while reversing

  void start() override;
  void lateUpdate() override;
  static void reflect(TypeInfo<VehicleLights>& t);

  bool braking() const { return braking_; }
  bool reversing() const { return reversing_; }

 private:
  std::vector<Material*> brakeOff_;  // each brake light's own material
  bool braking_ = false, reversing_ = false;
};

}  // namespace curbside
