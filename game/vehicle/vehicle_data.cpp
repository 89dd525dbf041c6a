// Reading and checking vehicle tuning files, and the figures their stats stand for.
#include "game/vehicle/vehicle_data.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

#include "engine/physics/physics_world.h"
#include "engine/render/assets_install.h"
#include "engine/scene/engine.h"
#include "engine/scene/field_traits.h"

namespace curbside {
namespace {

constexpr std::size_t kMaxVehicleFileBytes = 64 * 1024;

std::string range(float low, float high) {
  std::ostringstream out;
  out << low << ".." << high;
  return out.str();
}

// Reads the fields of one JSON object, stopping at the first fault with an error naming the
// file and the field's full name.
class FieldReader {
 public:
  FieldReader(const nlohmann::json& object, const std::string& file, std::string prefix,
              std::string& error)
      : object_(object), file_(file), prefix_(std::move(prefix)), error_(error) {}

  bool ok() const { return ok_; }

  bool fail(const std::string& key, const std::string& what) {
    if (ok_) error_ = file_ + ": " + prefix_ + key + ": " + what;
    ok_ = false;
    return false;
  }

  // Every key must be one of these, so a misspelt field is not silently ignored.
  void onlyKnown(std::initializer_list<const char*> keys) {
    for (auto it = object_.begin(); ok_ && it != object_.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) fail(it.key(), "unknown field");
    }
  }

  const nlohmann::json* find(const char* key, bool required, const std::string& expected) {
    if (!ok_) return nullptr;
    auto it = object_.find(key);
    if (it == object_.end()) {
      if (required) fail(key, "missing (expected " + expected + ")");
      return nullptr;
    }
    return &*it;
  }

  void number(const char* key, float& out, float low, float high, bool required = true) {
    const std::string expected = "a number in " + range(low, high);
    const nlohmann::json* j = find(key, required, expected);
    if (!j) return;
    if (!j->is_number()) {
      fail(key, "expected " + expected + ", found " + describeJson(*j));
      return;
    }
    const double value = j->get<double>();
    if (!(value >= low && value <= high)) {
      fail(key, "expected " + expected + ", found " + describeJson(*j));
      return;
    }
    out = static_cast<float>(value);
  }

  void text(const char* key, std::string& out) {
    const nlohmann::json* j = find(key, true, "a non-empty string");
    if (!j) return;
    if (!j->is_string() || j->get<std::string>().empty()) {
      fail(key, "expected a non-empty string, found " + describeJson(*j));
      return;
    }
    out = j->get<std::string>();
  }

  void vector(const char* key, Vector3& out, float limit) {
    const std::string expected = "[x, y, z], each within " + range(-limit, limit);
    const nlohmann::json* j = find(key, true, expected);
    if (!j) return;
    bool good = j->is_array() && j->size() == 3;
    float values[3] = {};
    for (std::size_t i = 0; good && i < 3; ++i) {
      const nlohmann::json& e = (*j)[i];
      good = e.is_number() && std::fabs(e.get<double>()) <= limit;
      if (good) values[i] = e.get<float>();
    }
    if (!good) {
      fail(key, "expected " + expected + ", found " + describeJson(*j));
      return;
    }
    out = {values[0], values[1], values[2]};
  }

  const nlohmann::json* object(const char* key) {
    const nlohmann::json* j = find(key, true, "an object");
    if (j && !j->is_object()) {
      fail(key, "expected an object, found " + describeJson(*j));
      return nullptr;
    }
    return j;
  }

 private:
  const nlohmann::json& object_;
  const std::string& file_;
  std::string prefix_;
  std::string& error_;
  bool ok_ = true;
};

}  // namespace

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

float VehicleData::mountHeight() const {
  // Each wheel carries a quarter of the weight; Bullet's stiffness is per kilogram of chassis.
  const float sag = -PhysicsWorld::kGravity / (4 * suspension.stiffness);
  return wheelRadius + suspension.restLength - std::fmin(sag, suspension.travel);
}

std::shared_ptr<VehicleData> VehicleData::fromJson(const nlohmann::json& doc,
                                                   const std::string& file, std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object of vehicle settings, found " + describeJson(doc);
    return nullptr;
  }
  auto data = std::make_shared<VehicleData>();
  FieldReader top(doc, file, "", error);
  top.onlyKnown({"name", "speed", "power", "handling", "mass", "wheelRadius", "wheelbase",
                 "trackWidth", "centerOfMass", "suspension", "grip", "rollInfluence",
                 "brakeDeceleration"});
  top.text("name", data->displayName);
  top.number("speed", data->speed, 0, 1);
  top.number("power", data->power, 0, 1);
  top.number("handling", data->handling, 0, 1);
  top.number("mass", data->mass, 100, 20000);
  top.number("wheelRadius", data->wheelRadius, 0.1f, 1.5f);
  top.number("wheelbase", data->wheelbase, 0.5f, 10);
  top.number("trackWidth", data->trackWidth, 0.5f, 4);
  top.vector("centerOfMass", data->centerOfMass, 5);
  top.number("grip", data->grip, 0.2f, 5, false);
  top.number("rollInfluence", data->rollInfluence, 0, 1, false);
  top.number("brakeDeceleration", data->brakeDeceleration, 1, 20, false);
  const nlohmann::json* suspension = top.object("suspension");
  if (!top.ok()) return nullptr;

  SuspensionData& s = data->suspension;
  FieldReader springs(*suspension, file, "suspension.", error);
  springs.onlyKnown({"restLength", "stiffness", "compression", "relaxation", "travel"});
  springs.number("restLength", s.restLength, 0.05f, 1);
  springs.number("stiffness", s.stiffness, 5, 200);
  springs.number("compression", s.compression, 0.1f, 50);
  springs.number("relaxation", s.relaxation, 0.1f, 50);
  springs.number("travel", s.travel, 0.01f, 1);
  if (!springs.ok()) return nullptr;
  if (s.travel > s.restLength) {
    springs.fail("travel", "must not exceed restLength (" + range(0.01f, s.restLength) + ")");
    return nullptr;
  }
  // A centre of mass outside the wheels' footprint tips the vehicle over by itself.
  const Vector3 com = data->centerOfMass;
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
  Engine* e = &engine;
  engine.assets().setLoader<VehicleData>(
      [e](const std::string& name, std::string& why) -> std::shared_ptr<Asset> {
        if (auto problem = assetNameProblem(name)) {
          why = *problem;
          return nullptr;
        }
        if (e->options().contentDir.empty()) {
          why = "there is no content folder to load vehicles from";
          return nullptr;
        }
        std::shared_ptr<VehicleData> data =
            VehicleData::load(e->options().contentDir / "vehicles" / (name + ".json"), why);
        if (data) data->name = name;  // known by its file name; displayName is what players see
        return data;
      });
}

}  // namespace curbside
