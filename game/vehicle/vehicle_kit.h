// VehicleKit: what the game asks of the vehicle package: the global steering-wheel mode,
// handing control of the vehicle over, and pointing and framing the chase camera; plus the
// package's registration and install.
#pragma once

namespace curbside {

class ChaseCamera;
class Engine;
class Transform;
class VehicleController;

// What the game asks of the vehicle package: steering mode, hand-over, chase camera.
class VehicleKit {
 public:
  // True: vehicles are steered with the on-screen wheel; false: with left and right buttons.
  // One flag for the whole process; it survives scene changes and starts on.
  static bool steeringWheelMode();
  static void setSteeringWheelMode(bool on);

  // The first vehicle controller on an active object of the loaded scenes, enabled or not.
  static VehicleController* findVehicleController();
  // Enables that controller, so the vehicle answers the player; null when there is none.
  static VehicleController* enableVehicleController();

  // The active chase camera (the one enabled last that still exists), or null.
  static ChaseCamera* chaseCamera();
  // On the active chase camera; nothing happens without one.
  static void setChaseTarget(Transform* target);
  static void setChaseDistance(float distance);
  static void setChaseHeight(float height);
};

// VehicleController, ChaseCamera and the on-screen controls, with their fields and operations;
// also the UI and physics types they build on. Safe to call again.
void registerVehicleTypes();

// Steering by wheel and no automated driving inputs, as at process start.
void resetVehicleStatics();

// The vehicle tuning loader (content/vehicles/<name>.json), once per engine.
void installVehicleKit(Engine& engine);

}  // namespace curbside
