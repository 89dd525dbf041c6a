// The parking sensors: the gap they measure to a wall ahead or behind, and the beeping that
// quickens as it closes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/gameplay/parking_aids.h"
#include "vehicle_fixture.h"

namespace curbside::testing {
namespace {

using ParkingSensors = VehicleFixture;

TEST(ParkingSensorBeeps, IntervalShrinksAsTheObstacleNears) {
  EXPECT_TRUE(std::isinf(ParkingAids::beepInterval(ParkingAids::kSensorRange))) << "silent";
  EXPECT_TRUE(std::isinf(ParkingAids::beepInterval(40)));
  EXPECT_TRUE(std::isinf(ParkingAids::beepInterval(NAN)));
  float last = ParkingAids::beepInterval(ParkingAids::kSensorRange - 0.01f);
  for (float gap = ParkingAids::kSensorRange - 0.2f; gap > ParkingAids::kSteadyGap; gap -= 0.2f) {
    const float interval = ParkingAids::beepInterval(gap);
    EXPECT_LT(interval, last) << gap << " m";
    EXPECT_GT(interval, 0) << gap << " m";
    last = interval;
  }
  EXPECT_EQ(ParkingAids::beepInterval(ParkingAids::kSteadyGap), 0) << "steady tone";
  EXPECT_EQ(ParkingAids::beepInterval(0), 0);
}

TEST_F(ParkingSensors, MeasureTheGapToAWallAheadAndBehind) {
  VehicleController& car = addVehicle();
  const float front = car.tuning().wheelbase / 2 + 0.55f;  // the fixture's chassis box
  GameObject& wall = GameObject::create("Wall");
  wall.addComponent<BoxCollider>().size = {10, 2, 0.2f};
  const PhysicsWorld& physics = *engine.findSystem<PhysicsWorld>();
  float last = ParkingAids::kSensorRange;
  for (float gap : {2.0f, 1.2f, 0.6f, 0.2f}) {
    wall.transform().setPosition({0, 1, front + gap + 0.1f});
    frames(2);
    const float measured = ParkingAids::sensorGap(physics, car, true);
    EXPECT_NEAR(measured, gap, 0.05f);
    EXPECT_LT(ParkingAids::beepInterval(measured), ParkingAids::beepInterval(last) + 1e-6f);
    last = measured;
    EXPECT_EQ(ParkingAids::sensorGap(physics, car, false), ParkingAids::kSensorRange)
        << "nothing behind";
  }
  wall.transform().setPosition({0, 1, -front - 1.0f - 0.1f});
  frames(2);
  EXPECT_NEAR(ParkingAids::sensorGap(physics, car, false), 1.0f, 0.05f) << "behind";
}

}  // namespace
}  // namespace curbside::testing
