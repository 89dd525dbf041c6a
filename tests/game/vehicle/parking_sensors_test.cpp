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

// The HUD's sensors look 20 times a second and follow the car's travel in between.
class SensorHud : public VehicleFixture {
 public:
  SensorHud() : car(addVehicle()) {
    aids = &GameObject::create("Aids").addComponent<ParkingAids>();
    wall.addComponent<BoxCollider>().size = {10, 2, 0.2f};
    wall.transform().setPosition({0, 1, 50});
  }
  // The wall's near face `gap` metres ahead of the front bumper (behind the rear one).
  void wallAt(float gap, bool ahead) {
    const float bumper = car.tuning().wheelbase / 2 + 0.55f + gap + 0.1f;
    const Vector3 at = car.transform().position();
    wall.transform().setPosition({at.x, 1, at.z + (ahead ? bumper : -bumper)});
  }
  VehicleController& car;
  ParkingAids* aids = nullptr;
  GameObject& wall = GameObject::create("Wall");
};

TEST_F(SensorHud, HearAWallThatAppearsBetweenLooksWithinALook) {
  // The most frames a look can be away, and the one after it that shows it.
  const int limit = static_cast<int>(std::ceil(ParkingAids::kLookInterval * 60)) + 1;
  frames(10);
  for (int round = 0; round < 6; ++round) {
    const bool ahead = round % 2 == 0;
    ASSERT_EQ(aids->frontGap, ParkingAids::kSensorRange) << round;
    ASSERT_EQ(aids->rearGap, ParkingAids::kSensorRange) << round;
    wallAt(1.0f, ahead);
    const float* gap = ahead ? &aids->frontGap : &aids->rearGap;
    int waited = 0;
    while (waited < 30 && std::fabs(*gap - 1.0f) > 0.05f) {
      frames(1);
      ++waited;
    }
    EXPECT_LE(waited, limit) << (ahead ? "ahead" : "behind") << ", round " << round;
    // Gone again just as quickly; rounds start a frame apart so every phase of the looks is met.
    wall.transform().setPosition({0, 1, 50});
    waited = 0;
    while (waited < 30 && *gap < ParkingAids::kSensorRange) {
      frames(1);
      ++waited;
    }
    EXPECT_LE(waited, limit) << "cleared, round " << round;
    frames(1);
  }
}

TEST_F(SensorHud, LookAgainAtOnceWhenTheCarIsTurnedRound) {
  wallAt(1.0f, true);
  frames(10);
  ASSERT_NEAR(aids->frontGap, 1.0f, 0.05f);
  car.placeAt(car.transform().position(), Quaternion::euler(0, 180, 0));
  frames(1);
  EXPECT_NEAR(aids->rearGap, 1.0f, 0.05f) << "the wall is behind now";
  EXPECT_EQ(aids->frontGap, ParkingAids::kSensorRange);
}

TEST_F(SensorHud, FollowTheCarBetweenLooks) {
  wallAt(2.4f, true);
  frames(5);
  DrivingInput creep;
  creep.throttle = 0.35f;
  DrivingInputs::setAutomation(creep);
  const PhysicsWorld& physics = *engine.findSystem<PhysicsWorld>();
  int checked = 0;
  for (int i = 0; i < 600 && aids->frontGap > 0.4f; ++i) {
    frames(1);
    const float truth = ParkingAids::sensorGap(physics, car, true);
    if (!(truth < ParkingAids::kSensorRange)) continue;
    EXPECT_NEAR(aids->frontGap, truth, 0.03f) << "frame " << i << " at " << car.speed() << " m/s";
    ++checked;
  }
  EXPECT_GT(checked, 20) << "drove up to the wall";
  EXPECT_GT(car.speed(), 0.5f) << "still moving: the gaps were followed, not stood still";
}

}  // namespace
}  // namespace curbside::testing
