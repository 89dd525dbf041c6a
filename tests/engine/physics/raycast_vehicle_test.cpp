// A box chassis on four ray wheels: settling on its springs, driving, steering, and the once-a-
// frame wheel poses.
#include "engine/physics/raycast_vehicle.h"

#include <cmath>

#include "physics_fixture.h"

namespace curbside::testing {
namespace {

constexpr float kMass = 800;
constexpr float kRest = 0.3f, kRadius = 0.3f, kMountY = 0.5f;

class Vehicle : public PhysicsFixture {
 protected:
  Vehicle() {
    // A ground far larger than the car, where Bullet's own ray test is centimetres out.
    GameObject& ground = object("Ground", {0, -0.5f, 0});
    box(ground, {2000, 1, 2000});
    GameObject& car = object("Car", {0, 1, 0});
    box(car, {1.6f, 0.6f, 3.6f}).center = {0, 0.8f, 0};
    chassis = &car.addComponent<Rigidbody>();
    chassis->mass = kMass;
    chassis->centerOfMass = {0, 0.4f, 0};
    std::vector<WheelSetup> wheels;
    for (Vector3 m : {Vector3{-0.7f, kMountY, 1.2f}, Vector3{0.7f, kMountY, 1.2f},
                      Vector3{-0.7f, kMountY, -1.2f}, Vector3{0.7f, kMountY, -1.2f}})
      wheels.push_back({m, kRest, kRadius, m.z > 0});
    SuspensionTuning tuning;
    tuning.stiffness = 20;
    tuning.compressionDamping = 2;
    tuning.relaxationDamping = 2.5f;
    tuning.maxTravel = 0.2f;
    tuning.frictionSlip = 2;
    tuning.maxForce = kMass * 40;
    vehicle = std::make_unique<RaycastVehicle>(physics, *chassis, wheels, tuning);
    vehicle->setDriver([this](float seconds) {
      ++substeps;
      for (int i = 0; i < vehicle->wheelCount(); ++i) {
        vehicle->setEngineForce(i, force / 4);
        if (i < 2) vehicle->setSteering(i, steering);
      }
      vehicle->updateWheels(seconds);
    });
    vehicle->setWheelsMoved([this] { ++poses; });
  }

  Rigidbody* chassis = nullptr;
  std::unique_ptr<RaycastVehicle> vehicle;
  float force = 0, steering = 0;
  int substeps = 0, poses = 0;
};

TEST_F(Vehicle, SettlesOnItsSpringsAndHoldsStill) {
  steps(180);
  EXPECT_EQ(vehicle->wheelsInContact(), 4);
  EXPECT_LT(vehicle->linearVelocity().magnitude(), 0.02f);
  EXPECT_NEAR(vehicle->forwardSpeed(), 0, 0.02f);
  // Each spring carries a quarter of the weight: it sags by g / (4 * stiffness).
  const float sag = 9.81f / (4 * 20);
  for (int i = 0; i < 4; ++i) {
    const WheelState w = vehicle->wheel(i);
    EXPECT_TRUE(w.inContact) << i;
    EXPECT_NEAR(w.suspensionLength, kRest - sag, 0.01f) << i;
    EXPECT_NEAR(w.position.y, kRadius, 0.01f) << "wheel " << i << " stands on the ground";
    EXPECT_NEAR(w.localPosition.y, kMountY - w.suspensionLength, 1e-5f) << i;
  }
  EXPECT_NEAR(chassis->transform().position().y, kRest - sag + kRadius - kMountY, 0.01f);
}

TEST_F(Vehicle, EngineForceDrivesItForwardAndTheWheelsRoll) {
  steps(60);
  const float startZ = chassis->transform().position().z;
  force = 2000;
  steps(60);
  // 2000 N on 800 kg for a second, less what the tyres give up as they take hold.
  EXPECT_NEAR(vehicle->forwardSpeed(), 2.5f, 0.25f);
  EXPECT_NEAR(chassis->velocity().z, vehicle->forwardSpeed(), 0.02f);
  EXPECT_NEAR(chassis->transform().position().z - startZ, 1.25f, 0.2f);
  EXPECT_NEAR(chassis->transform().position().x, 0, 0.01f) << "straight ahead";
  // Rolled about as far as the car went: distance over radius.
  const float rolled = (chassis->transform().position().z - startZ) / kRadius;
  EXPECT_NEAR(vehicle->wheel(2).spin, rolled, 0.1f * rolled);
  force = -2000;
  steps(120);
  EXPECT_LT(vehicle->forwardSpeed(), -1.0f) << "a negative force drives backwards";
}

TEST_F(Vehicle, SteeringTurnsTheFrontWheelsAndTheCarToTheRight) {
  steps(30);
  force = 2000;
  steering = 0.3f;
  steps(90);
  EXPECT_FLOAT_EQ(vehicle->wheel(0).steering, 0.3f);
  EXPECT_FLOAT_EQ(vehicle->wheel(3).steering, 0.0f) << "rear wheels do not steer";
  EXPECT_GT(chassis->transform().position().x, 0.2f);
  EXPECT_GT(chassis->transform().rotation().eulerAngles().y, 5.0f);
  // A front wheel's model turns with it: its axle (which rolling leaves alone) swings round.
  const WheelState front = vehicle->wheel(1);
  EXPECT_NEAR((front.localRotation * Vector3::right()).z, -std::sin(0.3f), 1e-4f);
  EXPECT_NEAR((vehicle->wheel(2).localRotation * Vector3::right()).z, 0, 1e-4f);
  vehicle->resetWheels();
  EXPECT_EQ(vehicle->wheel(0).steering, 0.0f);
  EXPECT_EQ(vehicle->wheel(0).spin, 0.0f);
  vehicle->setSteering(4, 1);
  EXPECT_FALSE(vehicle->wheel(-1).inContact) << "no such wheel";
}

TEST_F(Vehicle, WheelsArePosedOnceAFrameAfterTheSubstepsThatMovedThem) {
  engine.frame(1.0 / 20.0);
  EXPECT_EQ(substeps, 6) << "three steps of two substeps";
  EXPECT_EQ(poses, 1);
  engine.frame(1.0 / 240.0);
  EXPECT_EQ(poses, 1) << "no step, nothing moved";
  // Frozen, the chassis is not driven and its wheels do not move.
  chassis->isKinematic = true;
  steps(2);
  EXPECT_EQ(substeps, 6);
  EXPECT_EQ(poses, 1);
  chassis->isKinematic = false;
  steps(1);
  EXPECT_EQ(substeps, 8);
  EXPECT_EQ(poses, 2);
  vehicle.reset();
  steps(1);
  EXPECT_EQ(substeps, 8) << "a vehicle gone is no longer called";
}

}  // namespace
}  // namespace curbside::testing
