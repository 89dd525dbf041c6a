// Reading and checking vehicle tuning files, and the figures their stats stand for.
#include "game/vehicle/vehicle_data.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/render/assets_install.h"
#include "engine/scene/engine.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/json_field_reader.h"

namespace curbside {
namespace {

// Turns a vehicle's JSON settings into a VehicleData and derives its driving figures from them.
// Loading goes from load through readContentJson to fromJson, which reads each field within its
// range, then checks the values that depend on one another, and returns null with the error text
// filled in when a check fails. The 0..1 stats are not used as they stand: the figure methods
// blend them between the VehicleTuning limits, and the speed-dependent ones scale those results
// down as speed builds.
constexpr std::size_t kMaxVehicleFileBytes = 64 * 1024;

std::string range(float low, float high) {
  return JsonFieldReader::range(low, high);
}

}  // namespace

// A stat of 0.5 lands midway between the limits: 20 m/s here, and 5.5 m/s² in acceleration().
// fromJson holds the stats to 0..1; values set from code get no such check.
float VehicleData::topSpeed() const {
  return lerp(VehicleTuning::kMinTopSpeed, VehicleTuning::kMaxTopSpeed, speed);
}
float VehicleData::acceleration() const {
  return lerp(VehicleTuning::kMinAcceleration, VehicleTuning::kMaxAcceleration, power);
}
float VehicleData::steerLock() const {
  return lerp(VehicleTuning::kMinSteerLock, VehicleTuning::kMaxSteerLock, handling);
}
float VehicleData::steerRate() const {
  return lerp(VehicleTuning::kMinSteerRate, VehicleTuning::kMaxSteerRate, handling);
}
float VehicleData::lockHalvingSpeed() const {
  return lerp(VehicleTuning::kMinLockHalving, VehicleTuning::kMaxLockHalving, handling);
}

// The absolute speed makes reversing count like driving forwards. With handling 0.5 the rate is
// 165 degrees per second at rest and 82.5 at 15 m/s.
float VehicleData::steerRateAt(float speed) const {
  return steerRate() / (1 + std::fabs(speed) / VehicleTuning::kSteerFallSpeed);
}
float VehicleData::steerReturnRateAt(float speed) const {
  return steerRateAt(speed) * VehicleTuning::kSteerReturn;
}

// Drag grows with the square of speed. With the default figures, 20 m/s gives 1.2 + 0.6 * 0.7 *
// 400 / 1200 = 1.34 m/s².
float VehicleData::coastDeceleration(float speed) const {
  // Half the air's density, 1.2 kg per cubic metre.
  return rollingResistance + 0.6f * dragArea * speed * speed / mass;
}

// The lock shrinks towards zero without reaching it. With handling 0.5 it is 35 degrees at rest,
// 17.5 at 9 m/s and 8.75 at 27 m/s.
float VehicleData::steerLockAt(float speed) const {
  const float halving = lockHalvingSpeed();
  return steerLock() * halving / (halving + std::fabs(speed));
}

float VehicleData::mountHeight() const {
  // Each wheel carries a quarter of the weight; stiffness is per kilogram of chassis.
  const float sag = -PhysicsWorld::kGravity / (4 * suspension.stiffness);
  // The spring cannot sink further than its travel, so the sag is capped there. Under gravity of
  // about 9.81, stiffness 30 sags 0.08 m, while stiffness 5 would sag 0.49 m and is held to a
  // travel of 0.2.
  return wheelRadius + suspension.restLength - std::fmin(sag, suspension.travel);
}

std::shared_ptr<VehicleData> VehicleData::fromJson(const nlohmann::json& doc,
                                                   const std::string& file, std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object of vehicle settings, found " + describeJson(doc);
    return nullptr;
  }
  auto data = std::make_shared<VehicleData>();
  JsonFieldReader top(doc, file, "", error);
  // A new setting needs its key in this list as well as a read below.
  top.onlyKnown({"name", "speed", "power", "handling", "mass", "wheelRadius", "wheelbase",
                 "trackWidth", "centerOfMass", "suspension", "grip", "rollInfluence",
                 "brakeDeceleration", "rollingResistance", "dragArea", "throttleRise",
                 "bodyFriction", "bodyBounciness"});
  top.text("name", data->displayName);
  top.number("speed", data->speed, 0, 1);
  top.number("power", data->power, 0, 1);
  top.number("handling", data->handling, 0, 1);
  // The lower bound also keeps coastDeceleration's division by mass away from zero.
  top.number("mass", data->mass, 100, 20000);
  top.number("wheelRadius", data->wheelRadius, 0.1f, 1.5f);
  top.number("wheelbase", data->wheelbase, 0.5f, 10);
  top.number("trackWidth", data->trackWidth, 0.5f, 4);
  top.vector("centerOfMass", data->centerOfMass, 5);
  // The trailing false marks a field that may be left out, in which case the default in
  // VehicleData stands.
  top.number("grip", data->grip, 0.2f, 5, false);
  top.number("rollInfluence", data->rollInfluence, 0, 1, false);
  top.number("brakeDeceleration", data->brakeDeceleration, 1, 20, false);
  top.number("rollingResistance", data->rollingResistance, 0.1f, 5, false);
  top.number("dragArea", data->dragArea, 0, 5, false);
  top.number("throttleRise", data->throttleRise, 0, 3, false);
  top.number("bodyFriction", data->bodyFriction, 0, 2, false);
  top.number("bodyBounciness", data->bodyBounciness, 0, 1, false);
  const nlohmann::json* suspension = top.object("suspension");
  // This has to come before suspension is dereferenced below.
  if (!top.ok()) return nullptr;

  SuspensionData& s = data->suspension;
  JsonFieldReader springs(*suspension, file, "suspension.", error);
  springs.onlyKnown({"restLength", "stiffness", "compression", "relaxation", "travel"});
  springs.number("restLength", s.restLength, 0.05f, 1);
  springs.number("stiffness", s.stiffness, 5, 200);
  springs.number("compression", s.compression, 0.1f, 50);
  springs.number("relaxation", s.relaxation, 0.1f, 50);
  springs.number("travel", s.travel, 0.01f, 1);
  if (!springs.ok()) return nullptr;
  // Each value can be in range and the pair still be wrong: a travel of 0.2 with a restLength of
  // 0.1 is turned down here.
  if (s.travel > s.restLength) {
    springs.fail("travel", "must not exceed restLength (" + range(0.01f, s.restLength) + ")");
    return nullptr;
  }
  // A centre of mass outside the wheels' footprint tips the vehicle over by itself.
  const Vector3 com = data->centerOfMass;
  // Height is not compared here. With the default track and wheelbase, x may reach 0.8 and z 1.3
  // either way.
  if (std::fabs(com.x) > data->trackWidth / 2 || std::fabs(com.z) > data->wheelbase / 2) {
    top.fail("centerOfMass",
             "must lie between the wheels (|x| <= trackWidth / 2, |z| <= "
             "wheelbase / 2)");
    return nullptr;
  }
  return data;
}

std::shared_ptr<VehicleData> VehicleData::load(const std::filesystem::path& file,
                                               std::string& error) {
  std::optional<nlohmann::json> doc = readContentJson(file, kMaxVehicleFileBytes, error);
  if (!doc) return nullptr;
  return fromJson(*doc, file.string(), error);
}

void installVehicleAssets(Engine& engine) {
  // Known by its file name; displayName is what players see.
  setJsonAssetLoader<VehicleData>(engine, "vehicles", kMaxVehicleFileBytes, &VehicleData::fromJson);
}

}  // namespace curbside
