// VehicleController: drives the Rigidbody on its object as a four-wheeled raycast vehicle, from
// the player's driving inputs and the vehicle's tuning data.
//
// The wheels, suspension and brakes work whether or not the controller is enabled; only an
// enabled controller answers input, so a vehicle the scene starts disabled stands still on its
// wheels until the game hands it over. Pedals: the throttle drives forward; the brake slows to
// a stop and, still held after a short pause, reverses (capped at a walking pace); with neither
// pressed the vehicle rolls to a gentle stop and holds still below VehicleTuning::kHoldSpeed.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/physics/raycast_vehicle.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_data.h"

namespace curbside {

// Drives the vehicle: a four-wheeled raycast car from the driving inputs and its tuning.
class VehicleController : public Behaviour {
 public:
  static constexpr int kWheelCount = 4;

  // The tuning; without it the defaults of VehicleData apply.
  Ref<VehicleData> data;
  // Wheel models, front left, front right, rear left, rear right; best as children of this
  // object. Any may be left out.
  std::vector<Ref<Transform>> wheels;
  // How quickly the wheels turn in under a held key or button, 1 as tuned (a player setting).
  float steerSensitivity = 1;

  VehicleController();
  ~VehicleController() override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;
  void onDestroy() override;

  // Hands control to the player or takes it away (the Behaviour's enabled flag).
  void enableControl() { setEnabled(true); }
  void disableControl() { setEnabled(false); }
  // Puts the vehicle at a pose, standing still with its wheels straight; a chase camera that
  // follows it snaps there instead of swinging in.
  void placeAt(Vector3 position, Quaternion rotation);
  // Takes away all motion at once, where it stands.
  void stopNow();
  // Reads `data` again (after it was replaced).
  void applyData();

  // Metres per second along the vehicle's forward axis; negative while going backwards.
  float speed() const;
  float speedKmh() const { return speed() * 3.6f; }
  // Driving backwards under the brake pedal.
  bool isReversing() const { return reversing_; }
  // Front-wheel angle in degrees, positive to the right.
  float steerAngle() const { return steerDegrees_; }
  // The throttle the engine gives after its ramp, 0..1.
  float throttle() const { return throttle_; }
  int wheelsOnGround() const;
  // The inputs the vehicle answered at the last physics step (zero while disabled).
  const DrivingInput& input() const { return input_; }
  const VehicleData& tuning() const;
  Rigidbody* body() const { return body_.get(); }

  static void reflect(TypeInfo<VehicleController>& t);

 private:
  bool build();
  void teardown();
  void substep(float seconds);
  void drive(float seconds, float forwardSpeed);
  void holdStill();
  void poseWheels();

  std::shared_ptr<VehicleData> defaults_;
  Ref<Rigidbody> body_;
  std::unique_ptr<RaycastVehicle> vehicle_;
  bool reportedMissingBody_ = false;

  DrivingInput input_;
  float steerDegrees_ = 0;
  float throttle_ = 0;
  float stoppedOnBrake_ = 0;  // seconds spent at a standstill with the brake pedal held
  bool reversing_ = false;
  bool holding_ = false;
  int groundWheels_ = 0;  // wheels touching the ground at the last substep
};

}  // namespace curbside
