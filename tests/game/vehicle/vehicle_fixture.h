// A flat ground, a vehicle built in code and scripted input, run frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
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

namespace curbside::testing {

// Builds a small driving scene for tests. The fixture's constructor registers the types, installs
// input, UI and physics on the engine, and lays the ground; a test then adds cars with addVehicle,
// feeds keys or gamepad state to the scripted source, and advances the engine. Steering wheel mode
// and automation are set through static calls rather than on the engine, so the constructor puts
// both in a known state. contentVehicle reports a load failure to the test but still returns
// default data, so its result can be dereferenced.
inline std::shared_ptr<VehicleData> contentVehicle(const std::string& name) {
  std::string error;
  auto data =
      VehicleData::load(std::string(CURBSIDE_CONTENT_DIR) + "/vehicles/" + name + ".json", error);
  EXPECT_TRUE(data) << error;
  if (data) data->name = name;
  return data ? data : std::make_shared<VehicleData>();
}

// Degrees clockwise from +z, seen from above.
inline float headingOf(const Transform& t) {
  // x goes first so that 0 is +z and 90 is +x. The result lies in -180..180: a car added with
  // heading 270 reads back as -90.
  return std::atan2(t.forward().x, t.forward().z) * kRadToDeg;
}

class VehicleFixture : public ::testing::Test {
 public:
  VehicleFixture() {
    registerVehicleTypes();
    installInput(engine);
    installUi(engine);
    installPhysics(engine);
    // Must follow installInput, since the result of findSystem is used without a null check.
    input = engine.findSystem<Input>()->scripted();
    GameObject& ground = GameObject::create("Ground");
    // A box 1 thick centred at y = -0.5 has its top face at y = 0, the height addVehicle uses by
    // default.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {1000, 1, 1000};
    VehicleKit::setSteeringWheelMode(true);
    DrivingInputs::setAutomation(std::nullopt);
  }
  // Clears the override again, so one set by a test doesn't carry over into the next.
  ~VehicleFixture() override { DrivingInputs::setAutomation(std::nullopt); }

  // A vehicle standing on the ground at `at`, facing `heading` degrees clockwise from +z, with
  // a chassis box sized from its data.
  VehicleController& addVehicle(std::shared_ptr<VehicleData> data, Vector3 at = {},
                                float heading = 0, bool enabled = true) {
    // The controller gets only a raw pointer, so the fixture keeps a share of the data. `data`
    // must not be null.
    data_.push_back(data);
    GameObject& car = GameObject::create("Car");
    car.tag = "Player";
    car.transform().setPositionAndRotation(at, Quaternion::euler(0, heading, 0));
    car.addComponent<Rigidbody>();
    BoxCollider& chassis = car.addComponent<BoxCollider>();
    // With trackWidth 1.6, wheelbase 2.8 and wheelRadius 0.35 the box is 1.7 x 0.9 x 3.9, centred
    // 0.85 up. Its underside is then at 0.40, which is 0.05 above the wheel radius, so the chassis
    // starts clear of the ground.
    chassis.size = {data->trackWidth + 0.1f, 0.9f, data->wheelbase + 1.1f};
    chassis.center = {0, data->wheelRadius + 0.5f, 0};
    VehicleController& controller = car.addComponent<VehicleController>();
    // The data has to be in place before applyData, which takes no argument.
    controller.data = data.get();
    controller.applyData();
    controller.setEnabled(enabled);
    return controller;
  }
  VehicleController& addVehicle(Vector3 at = {}, float heading = 0, bool enabled = true) {
    return addVehicle(contentVehicle("pickup"), at, heading, enabled);
  }

  void frames(int count) { engine.runFrames(count); }
  // Rounds to the nearest frame at 60 a second: 0.5 gives 30 frames, and 0.008 gives none.
  void seconds(float s) { frames(static_cast<int>(std::lround(s * 60))); }
  // Runs up to `s` seconds until the condition holds; true if it did.
  bool within(float s, const std::function<bool()>& condition) {
    return engine.runUntil(condition, static_cast<int>(std::lround(s * 60)));
  }

  void press(Key key) { input->keyDown(key); }
  void release(Key key) { input->keyUp(key); }
  void pad(float steer, float throttle, float brake) {
    // Starts from a default state on each call, so whatever isn't passed here is sent at its
    // default.
    GamepadState state;
    state.steer = steer;
    state.throttle = throttle;
    state.brake = brake;
    input->gamepad(state);
  }

  Engine engine;
  ScriptedInputSource* input = nullptr;

 private:
  std::vector<std::shared_ptr<VehicleData>> data_;
};

}  // namespace curbside::testing
