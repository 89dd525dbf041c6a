// Driving the raycast vehicle: speed, holding still, brake and reverse, steering, rollover,
// the disabled state, precise stopping and the wheel models.
#include "game/vehicle/vehicle_controller.h"

#include <gmock/gmock.h>

#include "vehicle_fixture.h"

namespace curbside::testing {
namespace {

using Driving = VehicleFixture;

TEST_F(Driving, ThrottleReachesTopSpeedAndFasterDataGoesFaster) {
  struct Case {
    float speedStat;
    float topSpeed = 0;
  };
  Case cases[] = {{0.2f}, {0.9f}};
  for (Case& c : cases) {
    auto data = contentVehicle("pickup");
    data->speed = c.speedStat;
    VehicleController& car = addVehicle(data, {c.speedStat * 100, 0, 0});
    seconds(0.5f);
    press(Key::w);
    seconds(1);
    EXPECT_GT(car.speed(), 2) << "moving off under throttle";
    EXPECT_GT(car.transform().position().z, 0.5f) << "forward is +z";
    seconds(20);
    c.topSpeed = car.speed();
    EXPECT_NEAR(c.topSpeed, data->topSpeed(), 0.05f * data->topSpeed())
        << "speed stat " << c.speedStat;
    release(Key::w);
    engine.world().destroy(car.gameObject());
    frames(1);
  }
  EXPECT_GT(cases[1].topSpeed, cases[0].topSpeed + 5);
}

TEST_F(Driving, HoldsStillAtRestAndAfterThrottleReleasedBelowHoldSpeed) {
  VehicleController& car = addVehicle(Vector3{0, 0, 0});
  seconds(1);  // the springs settle
  Vector3 settled = car.transform().position();
  EXPECT_LT(Vector3::distance(settled, {0, settled.y, 0}), 0.01f) << "no creep while settling";
  EXPECT_NEAR(settled.y, 0, 0.02f) << "the origin rests on the ground";
  float shake = 0, spin = 0;
  for (int i = 0; i < 300; ++i) {
    frames(1);
    shake = std::max(shake, car.body()->velocity().magnitude());
    spin = std::max(spin, car.body()->angularVelocity().magnitude());
  }
  EXPECT_LT(Vector3::distance(car.transform().position(), settled), 0.01f) << "at rest";
  EXPECT_LT(shake, 0.01f) << "no jitter";
  EXPECT_LT(spin, 0.2f) << "no rocking, degrees per second";
  EXPECT_EQ(car.wheelsOnGround(), 4);

  // Creep forward on a light throttle, let go below the hold speed: it stops where it is.
  pad(0, 0.06f, 0);
  ASSERT_TRUE(within(3, [&] { return car.speed() > 0.2f; }));
  EXPECT_LT(car.speed(), VehicleTuning::kHoldSpeed);
  pad(0, 0, 0);
  const Vector3 released = car.transform().position();
  seconds(0.5f);
  const Vector3 stopped = car.transform().position();
  EXPECT_LT(Vector3::distance(stopped, released), 0.02f);
  seconds(5);
  EXPECT_LT(Vector3::distance(car.transform().position(), stopped), 0.01f);
}

TEST_F(Driving, RollingFreeComesToRestAndStays) {
  VehicleController& car = addVehicle();
  press(Key::w);
  ASSERT_TRUE(within(5, [&] { return car.speed() > 6; }));
  release(Key::w);
  ASSERT_TRUE(within(10, [&] { return std::fabs(car.speed()) < 0.01f; }));
  const Vector3 stopped = car.transform().position();
  seconds(5);
  EXPECT_LT(Vector3::distance(car.transform().position(), stopped), 0.01f);
}

TEST_F(Driving, BrakeStopsThenReversesAfterAPauseCappedNearThreeMetresPerSecond) {
  VehicleController& car = addVehicle();
  press(Key::w);
  ASSERT_TRUE(within(5, [&] { return car.speed() > 8; }));
  release(Key::w);
  press(Key::s);
  int framesToStop = 0;
  ASSERT_TRUE(within(5, [&] {
    ++framesToStop;
    return car.speed() < 0.05f;
  }));
  const float decel = 8 / (framesToStop / 60.0f);
  EXPECT_NEAR(decel, car.tuning().brakeDeceleration, 2.0f) << "brakes as tuned, per substep";
  EXPECT_FALSE(car.isReversing());
  int pauseFrames = 0;
  ASSERT_TRUE(within(2, [&] {
    ++pauseFrames;
    return car.speed() < -0.05f;
  }));
  EXPECT_NEAR(pauseFrames / 60.0f, VehicleTuning::kReversePause, 0.1f);
  EXPECT_TRUE(car.isReversing());
  float slowest = 0;
  for (int i = 0; i < 300; ++i) {
    frames(1);
    slowest = std::min(slowest, car.speed());
  }
  EXPECT_NEAR(car.speed(), -VehicleTuning::kReverseTopSpeed, 0.2f);
  EXPECT_GT(slowest, -VehicleTuning::kReverseTopSpeed - 0.2f);
  // Let go for a moment and press again while still rolling back: it carries on reversing,
  // with no dead stop and no second pause.
  release(Key::s);
  frames(10);
  press(Key::s);
  float slowestBack = -10;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    slowestBack = std::max(slowestBack, car.speed());
  }
  EXPECT_TRUE(car.isReversing());
  EXPECT_LT(slowestBack, -1.5f) << "it stopped on the second press";
  // Let go of the brake while reversing: it rolls to a stop and holds.
  release(Key::s);
  ASSERT_TRUE(within(5, [&] { return std::fabs(car.speed()) < 0.01f; }));
  EXPECT_FALSE(car.isReversing());
}

TEST_F(Driving, SteeringTurnsTheWayAskedAndLockFallsWithSpeed) {
  struct Case {
    Key key;
    float sign;  // left turns anticlockwise seen from above: the heading falls
  };
  for (Case c : {Case{Key::a, -1}, Case{Key::rightArrow, 1}}) {
    VehicleController& car = addVehicle({c.sign * 50, 0, 0});
    frames(30);
    press(c.key);
    frames(30);
    const float lowSpeedLock = std::fabs(car.steerAngle());
    EXPECT_NEAR(car.steerAngle() * c.sign, car.tuning().steerLock(), 0.01f) << "full lock";
    press(Key::w);
    seconds(2.5f);
    EXPECT_GT(headingOf(car.transform()) * c.sign, 20);
    release(c.key);
    seconds(3);
    EXPECT_LT(std::fabs(car.steerAngle()), 0.5f) << "straightens when let go";
    press(c.key);
    ASSERT_TRUE(within(20, [&] { return car.speed() > 14; }));
    frames(30);
    EXPECT_LT(std::fabs(car.steerAngle()), lowSpeedLock * 0.6f) << "less lock at speed";
    release(Key::w);
    release(c.key);
    engine.world().destroy(car.gameObject());
    frames(1);
  }
}

TEST_F(Driving, SteeringTurnsTheWheelsAtALimitedRate) {
  VehicleController& car = addVehicle();
  frames(10);
  press(Key::d);
  frames(6);  // a tenth of a second
  EXPECT_NEAR(car.steerAngle(), car.tuning().steerRate() * 0.1f, 2);
  EXPECT_LT(car.steerAngle(), car.tuning().steerLock());
}

TEST_F(Driving, WheelModelsStandOnTheGroundAndTurnWithTheFrontWheels) {
  // Disabled, the vehicle still settles on its wheels, and the models follow them.
  VehicleController& car = addVehicle(Vector3{3, 0, -2}, 90, false);
  // One model straight under the vehicle, the rest under a model object of their own, as the
  // vehicle prefabs have them (this one moved, turned and scaled).
  GameObject& model = GameObject::create("Model", &car.transform());
  model.transform().setLocalPosition({0, 0.1f, 0.2f});
  model.transform().setLocalRotation(Quaternion::euler(0, 20, 0));
  model.transform().setLocalScale({1.1f, 1.1f, 1.1f});
  for (int i = 0; i < VehicleController::kWheelCount; ++i) {
    GameObject& wheel = GameObject::create("Wheel", i == 0 ? &car.transform() : &model.transform());
    car.wheels.push_back(wheel.transform());
  }
  seconds(1);
  const VehicleData& d = car.tuning();
  const float x = d.trackWidth / 2, z = d.wheelbase / 2;
  const Vector3 mounts[] = {{-x, 0, z}, {x, 0, z}, {-x, 0, -z}, {x, 0, -z}};
  for (int i = 0; i < VehicleController::kWheelCount; ++i) {
    const Vector3 at = car.wheels[i]->position();
    // Within the few millimetres the chassis' pitch moves a wheel hanging below it.
    const Vector3 expected = car.transform().transformPoint(mounts[i]);
    EXPECT_NEAR(at.y, d.wheelRadius, 0.02f) << "wheel " << i << " on the ground";
    EXPECT_NEAR(at.x, expected.x, 5e-3f) << i;
    EXPECT_NEAR(at.z, expected.z, 5e-3f) << i;
  }
  car.enableControl();
  press(Key::d);
  seconds(0.5f);
  // Axles: rolling leaves them be, steering swings the front ones round.
  auto axleTurn = [&](int i) {
    const Vector3 axle = car.transform().inverseTransformDirection(car.wheels[i]->right());
    return std::atan2(-axle.z, axle.x) * kRadToDeg;
  };
  EXPECT_NEAR(axleTurn(0), car.steerAngle(), 0.5f);
  EXPECT_NEAR(axleTurn(1), car.steerAngle(), 0.5f);
  EXPECT_GT(car.steerAngle(), 5);
  EXPECT_NEAR(axleTurn(3), 0, 0.5f);
}

TEST_F(Driving, NoVehicleRollsOverInAHardTurnAtTopSpeed) {
  for (const char* name : {"hatchback", "pickup", "van", "suv", "coupe", "sports"}) {
    auto data = contentVehicle(name);
    VehicleController& car = addVehicle(data);
    press(Key::w);
    seconds(12);
    ASSERT_GT(car.speed(), 0.85f * data->topSpeed()) << name;
    float lowestUp = 1;
    for (Key turn : {Key::d, Key::a}) {
      const float before = headingOf(car.transform());
      press(turn);
      for (int i = 0; i < 90; ++i) {
        frames(1);
        lowestUp = std::min(lowestUp, car.transform().up().y);
      }
      EXPECT_GT(std::fabs(deltaAngle(before, headingOf(car.transform()))), 30) << name;
      release(turn);
    }
    EXPECT_GT(lowestUp, 0.95f) << name << " leaned too far";
    release(Key::w);
    seconds(3);
    EXPECT_EQ(car.wheelsOnGround(), 4) << name;
    engine.world().destroy(car.gameObject());
    frames(1);
  }
}

TEST_F(Driving, DisabledControllerIgnoresInputUntilHandedOver) {
  VehicleController& car = addVehicle(Vector3{}, 0, false);
  seconds(0.5f);
  const Vector3 start = car.transform().position();
  press(Key::w);
  press(Key::a);
  seconds(2);
  EXPECT_LT(Vector3::distance(car.transform().position(), start), 0.01f);
  EXPECT_EQ(car.steerAngle(), 0);
  EXPECT_EQ(car.wheelsOnGround(), 4) << "it stands on its wheels all the same";
  EXPECT_EQ(VehicleKit::enableVehicleController(), &car);
  seconds(1);
  EXPECT_GT(car.speed(), 2);
  car.disableControl();
  ASSERT_TRUE(within(10, [&] { return std::fabs(car.speed()) < 0.01f; }));
}

// The test's own driver, through the pad a player uses: a speed it can brake from to the mark.
float driveTo(VehicleFixture& f, VehicleController& car, Vector3 target) {
  for (int frame = 0; frame < 60 * 30; ++frame) {
    const Vector3 offset = target - car.transform().position();
    const float along = Vector3::dot(offset, car.transform().forward());
    const float wanted = (along > 0 ? 1.0f : -1.0f) *
                         std::min(along > 0 ? 8.0f : 2.5f, std::sqrt(2 * 3.0f * std::fabs(along)));
    const float error = wanted - car.speed();
    float throttle = 0, brake = 0;
    if (std::fabs(along) < 0.05f) {
      // On the mark: let go and the vehicle holds.
    } else if (wanted > 0) {
      throttle = error > 0 ? clamp(error * 0.5f, 0.0f, 1.0f) : 0;
      brake = error < -0.5f ? clamp(-error * 0.3f, 0.0f, 1.0f) : 0;
    } else {
      brake = error < 0 || car.speed() > -0.1f ? 1.0f : 0.0f;
      if (car.isReversing()) brake = error < 0 ? clamp(-error * 0.5f + 0.2f, 0.0f, 1.0f) : 0;
    }
    f.pad(0, throttle, brake);
    f.frames(1);
    if (std::fabs(along) < 0.05f && std::fabs(car.speed()) < 0.01f) break;
  }
  f.pad(0, 0, 0);
  f.seconds(1);
  return Vector3::distance(car.transform().position(), target);
}

// With an on/off pedal only: keep well under the speed that would roll exactly to the mark,
// so the last stretch is taken slowly, and let go once the vehicle rolls the rest by itself.
float tapTo(VehicleFixture& f, VehicleController& car, Vector3 target) {
  bool held = false;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    const float along =
        Vector3::dot(target - car.transform().position(), car.transform().forward());
    const float v = car.speed();
    // How far it rolls if let go now, with two frames' travel to spare.
    const float coast = car.tuning().rollingResistance;
    const float rollOn = v * v / (2 * coast) + v * 2 / 60;
    const float rollsTo = std::sqrt(2 * coast * std::fmax(along, 0.0f));
    const bool want = along > rollOn + 0.1f && v < std::fmax(0.6f * rollsTo, 0.8f);
    if (want != held) {
      if (want)
        f.press(Key::w);
      else
        f.release(Key::w);
      held = want;
    }
    f.frames(1);
    if (!want && std::fabs(v) < 0.01f) break;
  }
  if (held) f.release(Key::w);
  f.seconds(1);
  return Vector3::distance(car.transform().position(), target);
}

TEST_F(Driving, APlayerCanStopWithinThirtyCentimetresOfAMark) {
  for (float distance : {7.5f, 21.0f, 40.0f, -4.0f}) {
    VehicleController& car = addVehicle({distance * 10, 0, 0});
    frames(30);
    const Vector3 start = car.transform().position();
    Vector3 target = start + Vector3::forward() * distance;
    EXPECT_LT(driveTo(*this, car, target), 0.3f) << "mark " << distance << " m ahead";
    if (distance > 0) {
      car.placeAt(start, Quaternion::identity());
      frames(30);
      EXPECT_LT(tapTo(*this, car, target), 0.3f) << "mark " << distance << " m ahead, keys only";
    }
    engine.world().destroy(car.gameObject());
    frames(1);
  }
}

// A wall across the way `distance` metres ahead, turned `angle` degrees off square.
GameObject& wallAhead(float x, float distance, float angle, float bounciness = 0) {
  GameObject& wall = GameObject::create("Wall");
  wall.transform().setPositionAndRotation({x, 1, distance}, Quaternion::euler(0, angle, 0));
  BoxCollider& box = wall.addComponent<BoxCollider>();
  box.size = {30, 2, 0.5f};
  box.bounciness = bounciness;
  return wall;
}

// Drives at the wall with the pedal down until `kmh`, then lets the car meet it.
void driveInto(VehicleFixture& f, VehicleController& car, float kmh) {
  f.press(Key::w);
  f.within(10, [&] { return car.speedKmh() >= kmh; });
  f.release(Key::w);
  f.within(5, [&] { return car.speed() < 0.5f; });
}

TEST_F(Driving, ACarDrivenIntoAWallReversesAwayWithinASecond) {
  for (const char* name : {"hatchback", "van"}) {
    VehicleController& car = addVehicle(contentVehicle(name), {0, 0, 0});
    GameObject& wall = wallAhead(0, 14, 0);
    frames(30);
    driveInto(*this, car, 20);
    const float atWall = car.transform().position().z;
    press(Key::s);
    seconds(1);
    release(Key::s);
    EXPECT_LT(car.transform().position().z, atWall - 0.3f) << name << " backs away";
    EXPECT_LT(car.speed(), -0.5f) << name;
    engine.world().destroy(car.gameObject());
    engine.world().destroy(wall);
    frames(1);
  }
}

TEST_F(Driving, AWallMetAtAnAngleIsSlidAlongAndABumperBouncesBack) {
  // Against a wall at 30 degrees off square the car keeps moving along it under throttle.
  VehicleController& car = addVehicle(Vector3{0, 0, 0});
  GameObject& wall = wallAhead(0, 10, 30);
  frames(30);
  driveInto(*this, car, 12);
  const Vector3 pressed = car.transform().position();
  press(Key::w);
  seconds(0.8f);
  release(Key::w);
  EXPECT_GT(Vector3::distance(car.transform().position(), pressed), 0.5f) << "slides on";
  engine.world().destroy(car.gameObject());
  engine.world().destroy(wall);
  frames(1);

  // Square into a springy bumper at 15 km/h: it comes back off it rather than sticking.
  VehicleController& bumped = addVehicle(Vector3{50, 0, 0});
  wallAhead(50, 8, 0, 0.8f);
  frames(30);
  press(Key::w);
  within(10, [&] { return bumped.speedKmh() >= 15; });
  release(Key::w);
  float slowest = 0;
  for (int i = 0; i < 240; ++i) {
    frames(1);
    slowest = std::min(slowest, bumped.speed());
  }
  EXPECT_LT(slowest, -VehicleTuning::kHoldSpeed) << "bounced back";
}

TEST_F(Driving, ATapOfThrottleCreepsAndHeldSteeringRampsInAndBackFaster) {
  VehicleController& car = addVehicle();
  frames(30);
  const Vector3 start = car.transform().position();
  press(Key::w);
  seconds(0.2f);
  release(Key::w);
  seconds(2);
  const float crept = Vector3::distance(car.transform().position(), start);
  EXPECT_GT(crept, 0.05f);
  EXPECT_LT(crept, 0.4f) << "a tap does not lurch";

  press(Key::d);
  frames(3);
  const float inAfterThree = car.steerAngle();
  seconds(1);
  EXPECT_NEAR(car.steerAngle(), car.tuning().steerLock(), 0.5f);
  release(Key::d);
  frames(3);
  EXPECT_GT(car.tuning().steerLock() - car.steerAngle(), inAfterThree * 1.3f) << "back faster";
  seconds(1);
  EXPECT_EQ(car.steerAngle(), 0) << "back to centre";
  EXPECT_LT(car.tuning().steerRateAt(10), car.tuning().steerRateAt(0) * 0.7f);
}

TEST_F(Driving, PlacingResetsPoseAndMotion) {
  VehicleController& car = addVehicle();
  press(Key::w);
  press(Key::d);
  seconds(2);
  release(Key::w);
  release(Key::d);
  car.placeAt({20, 0, 5}, Quaternion::euler(0, 90, 0));
  EXPECT_EQ(car.steerAngle(), 0);
  seconds(1);
  EXPECT_LT(Vector3::distance(car.transform().position(), {20, car.transform().position().y, 5}),
            0.02f);
  EXPECT_NEAR(headingOf(car.transform()), 90, 0.5f);
  EXPECT_LT(std::fabs(car.speed()), 0.01f);
}

TEST_F(Driving, AFrozenVehicleStaysAndDrivesOnWhenReleased) {
  VehicleController& car = addVehicle();
  seconds(0.5f);
  car.body()->isKinematic = true;
  press(Key::w);
  seconds(1);
  EXPECT_LT(car.transform().position().z, 0.01f);
  car.body()->isKinematic = false;
  seconds(1);
  EXPECT_GT(car.transform().position().z, 1);
}

}  // namespace
}  // namespace curbside::testing
