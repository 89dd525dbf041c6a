// The driving figures a player feels, for every vehicle in content/vehicles: 0 to 30 km/h,
// braking distance from 30 km/h, turning circle at walking pace, and how far a 0.2 s tap of the
// throttle moves the vehicle from rest. Simulated at 60 frames a second with the keyboard's
// inputs; prints one row a vehicle. A measurement, not a test.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_system.h"
#include "game/vehicle/driving_input.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/vehicle_data.h"
#include "game/vehicle/vehicle_kit.h"

namespace curbside {
namespace {

struct Figures {
  float zeroTo30 = NAN;       // seconds
  float brakeFrom30 = NAN;    // metres
  float turningCircle = NAN;  // metres across, at the chassis' centre
  float tap = NAN;            // metres
};

class Track {
 public:
  explicit Track(const std::shared_ptr<VehicleData>& data) : data_(data) {
    registerVehicleTypes();
    installInput(engine_);
    installUi(engine_);
    installPhysics(engine_);
    input_ = engine_.findSystem<Input>()->scripted();
    GameObject& ground = GameObject::create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {4000, 1, 4000};
    GameObject& car = GameObject::create("Car");
    car.addComponent<Rigidbody>();
    BoxCollider& chassis = car.addComponent<BoxCollider>();
    chassis.size = {data->trackWidth + 0.1f, 0.9f, data->wheelbase + 1.1f};
    chassis.center = {0, data->wheelRadius + 0.5f, 0};
    car_ = &car.addComponent<VehicleController>();
    car_->data = data_.get();
    car_->applyData();
    engine_.runFrames(60);
  }

  VehicleController& car() { return *car_; }
  Vector3 at() const { return car_->transform().position(); }
  void hold(Key key, bool down) { down ? input_->keyDown(key) : input_->keyUp(key); }
  // Frames until the condition holds, at most `limit`; -1 if it never did.
  int until(const std::function<bool()>& condition, int limit = 60 * 60) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return i;
      engine_.runFrames(1);
    }
    return -1;
  }
  void frames(int count) { engine_.runFrames(count); }

 private:
  Engine engine_;
  std::shared_ptr<VehicleData> data_;
  ScriptedInputSource* input_ = nullptr;
  VehicleController* car_ = nullptr;
};

constexpr float k30 = 30 / 3.6f;

Figures measure(const std::shared_ptr<VehicleData>& data) {
  Figures f;
  {
    Track t(data);
    t.hold(Key::w, true);
    const int frames = t.until([&] { return t.car().speed() >= k30; });
    if (frames >= 0) f.zeroTo30 = frames / 60.0f;
    t.hold(Key::w, false);
    t.hold(Key::s, true);
    const Vector3 from = t.at();
    t.until([&] { return t.car().speed() < 0.05f; });
    f.brakeFrom30 = Vector3::distance(t.at(), from);
  }
  {
    // Full lock at a creep: the widest the circle gets across, after a settling quarter turn.
    Track t(data);
    t.hold(Key::w, true);
    t.until([&] { return t.car().speed() >= 2; });
    t.hold(Key::w, false);
    t.hold(Key::d, true);
    t.frames(90);
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 60 * 30; ++i) {
      // Keep to walking pace with taps, as a player turning in a car park would.
      t.hold(Key::w, t.car().speed() < 2);
      t.frames(1);
      minX = std::fmin(minX, t.at().x);
      maxX = std::fmax(maxX, t.at().x);
    }
    f.turningCircle = maxX - minX;
  }
  {
    Track t(data);
    const Vector3 from = t.at();
    t.hold(Key::w, true);
    t.frames(12);
    t.hold(Key::w, false);
    t.frames(180);
    f.tap = Vector3::distance(t.at(), from);
  }
  return f;
}

}  // namespace
}  // namespace curbside

int main() {
  using namespace curbside;
  namespace fs = std::filesystem;
  std::printf("%-12s %8s %10s %11s %8s %10s %10s\n", "vehicle", "mass kg", "0-30 km/h",
              "brake 30-0", "circle", "0.2 s tap", "top km/h");
  for (const char* name : {"hatchback", "pickup", "van", "suv", "coupe", "sports"}) {
    std::string error;
    auto data = VehicleData::load(
        fs::path(CURBSIDE_CONTENT_DIR) / "vehicles" / (std::string(name) + ".json"), error);
    if (!data) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const Figures f = measure(data);
    std::printf("%-12s %8.0f %8.2f s %9.2f m %9.2f m %8.2f m %10.0f\n", name, data->mass,
                f.zeroTo30, f.brakeFrom30, f.turningCircle, f.tap, data->topSpeed() * 3.6f);
  }
  return 0;
}
