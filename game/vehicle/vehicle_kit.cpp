// VehicleKit: the package's global settings, its hand-over calls and its registration.
#include "game/vehicle/vehicle_kit.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/statics_registry.h"
#include "engine/ui/ui_system.h"
#include "game/vehicle/chase_camera.h"
#include "game/vehicle/controls_reveal.h"
#include "game/vehicle/driving_feedback.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/touch_controls.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_data.h"
#include "game/vehicle/vehicle_lights.h"

namespace curbside {
namespace {

// Keeps the steering-wheel mode in one static shared by the whole process, and gives the game
// static calls to find and enable a vehicle and to adjust the chase camera. The calls look up the
// controller or camera afresh each time, so nothing here holds a pointer that could go stale.
// Registration makes the component types known by name, while resetVehicleStatics puts the shared
// state back to its starting values.
bool& wheelMode() {
  static bool on = true;
  return on;
}

}  // namespace

bool VehicleKit::steeringWheelMode() {
  return wheelMode();
}

void VehicleKit::setSteeringWheelMode(bool on) {
  wheelMode() = on;
}

VehicleController* VehicleKit::findVehicleController() {
  if (!Engine::exists()) return nullptr;
  VehicleController* found = nullptr;
  // A disabled controller counts: handing it over is what enables it.
  Engine::current().world().forEachObject(
      [&](GameObject& object) {
        for (VehicleController* c : object.getComponents<VehicleController>()) {
          // A controller on its way out is passed over, so the caller is not handed one that is
          // about to vanish.
          if (c->isDestroying()) continue;
          found = c;
          // Ends the walk, so with several vehicles the first one reached wins.
          return false;
        }
        return true;
      },
      false);
  return found;
}

// Null when the world has no controller, so callers must check the result.
VehicleController* VehicleKit::enableVehicleController() {
  VehicleController* controller = findVehicleController();
  if (controller) controller->setEnabled(true);
  return controller;
}

ChaseCamera* VehicleKit::chaseCamera() {
  return ChaseCamera::instance();
}

// Without a camera the target is dropped, not kept for one created later; the distance and height
// setters behave the same way.
void VehicleKit::setChaseTarget(Transform* target) {
  if (ChaseCamera* camera = ChaseCamera::instance()) camera->target = target;
}

void VehicleKit::setChaseDistance(float distance) {
  if (ChaseCamera* camera = ChaseCamera::instance()) camera->distance = distance;
}

void VehicleKit::setChaseHeight(float height) {
  if (ChaseCamera* camera = ChaseCamera::instance()) camera->height = height;
}

void registerVehicleTypes() {
  registerPhysicsTypes();
  registerUiTypes();
  TypeRegistry& registry = TypeRegistry::instance();
  registry.add<VehicleController>("VehicleController");
  registry.add<ChaseCamera>("ChaseCamera");
  registry.add<VehicleLights>("VehicleLights");
  registry.add<TouchDrivingControl>("TouchDrivingControl");
  registry.add<SteeringWheel>("SteeringWheel");
  registry.add<SteerButton>("SteerButton");
  registry.add<Pedal>("Pedal");
  registry.add<SteeringControls>("SteeringControls");
  registry.add<DrivingFeedback>("DrivingFeedback");
  registry.add<OnScreenControlsReveal>("OnScreenControlsReveal");
  registry.add<OnScreenControlsSetting>("OnScreenControlsSetting");
  // The lambda reads the mode when it is called, so later changes show.
  StaticsRegistry::add("VehicleKit.steeringWheelMode",
                       [] { return nlohmann::json(VehicleKit::steeringWheelMode()); });
}

// Statics outlive an engine, so a new run would otherwise inherit the last one's settings. The
// true here must match the initial value in wheelMode().
void resetVehicleStatics() {
  VehicleKit::setSteeringWheelMode(true);
  DrivingInputs::setAutomation(std::nullopt);
  OnScreenControlsReveal::touchSeen = false;
}

void installVehicleKit(Engine& engine) {
  installVehicleAssets(engine);
}

}  // namespace curbside
