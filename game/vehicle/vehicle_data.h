// VehicleData: one vehicle's tuning, read from content/vehicles/<name>.json, and the driving
// figures its garage stats stand for.
//
//   {"name": "Pickup", "speed": 0.5, "power": 0.6, "handling": 0.5,
//    "mass": 1500, "wheelRadius": 0.38, "wheelbase": 3.0, "trackWidth": 1.7,
//    "centerOfMass": [0, 0.3, 0],
//    "suspension": {"restLength": 0.3, "stiffness": 30, "compression": 3.3, "relaxation": 4.4,
//                   "travel": 0.2},
//    "grip": 1.8, "rollInfluence": 0.1, "brakeDeceleration": 8,
//    "rollingResistance": 1.2, "dragArea": 0.7, "throttleRise": 0.45,
//    "bodyFriction": 0.15, "bodyBounciness": 0.35}
//
// Those from "grip" on may be left out. Lengths are metres in the vehicle's own axes, its origin on
// the ground midway between the axles. Suspension stiffness and damping are per kilogram of
// chassis, as the engine's raycast vehicle takes them.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/vector.h"
#include "engine/scene/asset.h"

namespace curbside {

class Engine;

// A vehicle's suspension tuning.
struct SuspensionData {
  float restLength = 0.3f;
  float stiffness = 30;
  float compression = 3.3f;  // damping while the spring shortens
  float relaxation = 4.4f;   // damping while it lengthens
  float travel = 0.2f;       // how far the wheel may move from its rest length, either way
};

// One vehicle's tuning, read from content/vehicles.
class VehicleData : public Asset {
 public:
  std::string displayName;
  // The garage stats, 0..1.
  float speed = 0.5f;
  float power = 0.5f;
  float handling = 0.5f;

  float mass = 1200;
  float wheelRadius = 0.35f;
  float wheelbase = 2.6f;
  float trackWidth = 1.6f;
  Vector3 centerOfMass{0, 0.3f, 0};
  SuspensionData suspension;
  float grip = 1.8f;            // tyre grip (the raycast vehicle's friction slip)
  float rollInfluence = 0.1f;   // share of a side force that tips the body; low stays upright
  float brakeDeceleration = 8;  // metres per second squared at a full brake pedal
  // Rolling with no pedal: tyres and engine braking, metres per second squared, plus air drag
  // from the frontal area times drag coefficient (square metres).
  float rollingResistance = 1.2f;
  float dragArea = 0.7f;
  float throttleRise = 0.45f;  // seconds a held pedal takes to reach full throttle
  // The body's surface against walls and other cars: low friction slides along a wall.
  float bodyFriction = 0.15f;
  float bodyBounciness = 0.35f;

  // What the stats mean on the road.
  float topSpeed() const;      // metres per second
  float acceleration() const;  // metres per second squared from rest at full throttle
  float steerLock() const;     // degrees of front-wheel angle at a standstill
  float steerRate() const;     // degrees per second the front wheels turn, at a standstill
  // Degrees per second the front wheels turn in at a speed, and come back to centre (faster):
  // both fall as speed builds, so a tap at speed is a small correction.
  float steerRateAt(float speed) const;
  float steerReturnRateAt(float speed) const;
  // Metres per second squared lost rolling free at a speed.
  float coastDeceleration(float speed) const;
  // The speed at which the lock has fallen to half.
  float lockHalvingSpeed() const;
  // Degrees of front-wheel lock at a speed in metres per second: it narrows as speed builds.
  float steerLockAt(float speed) const;
  // Height of the wheel mounts above the origin that leaves the origin on the ground at rest.
  float mountHeight() const;

  // Reads a parsed document; null with error "<file>: <field>: what is wrong" when it is not
  // a valid vehicle.
  static std::shared_ptr<VehicleData> fromJson(const nlohmann::json& doc, const std::string& file,
                                               std::string& error);
  static std::shared_ptr<VehicleData> load(const std::filesystem::path& file, std::string& error);
};

// Figures every vehicle shares.
struct VehicleTuning {
  static constexpr float kHoldSpeed = 0.3f;          // below this with no throttle: hold still
  static constexpr float kReversePause = 0.4f;       // stopped on the brake this long: reverse
  static constexpr float kReverseTopSpeed = 3.0f;    // metres per second
  static constexpr float kCoastDeceleration = 1.2f;  // what the brake holds reversing to its cap
  // A pedal pressed from rest starts at this much throttle, then ramps up.
  static constexpr float kThrottleStart = 0.25f;
  static constexpr float kThrottleFall = 0.1f;       // seconds from full throttle to none
  static constexpr float kSteerFallSpeed = 15.0f;    // metres per second: steering rates halve
  static constexpr float kSteerReturn = 1.6f;        // how much faster the wheels come back
  static constexpr float kHoldDeceleration = 20.0f;  // what the parking brake can hold
  // Top speed and acceleration span these ranges as their stats go 0..1.
  static constexpr float kMinTopSpeed = 12, kMaxTopSpeed = 28;
  static constexpr float kMinAcceleration = 3, kMaxAcceleration = 8;
  static constexpr float kMinSteerLock = 30, kMaxSteerLock = 40;
  static constexpr float kMinSteerRate = 90, kMaxSteerRate = 240;
  static constexpr float kMinLockHalving = 6, kMaxLockHalving = 12;
};

// Loads VehicleData assets by name from content/vehicles/ in engine.assets().
void installVehicleAssets(Engine& engine);

}  // namespace curbside
