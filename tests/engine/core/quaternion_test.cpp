// Rotation conventions that the camera rigs and steering depend on.
#include "engine/core/quaternion.h"

#include <gtest/gtest.h>

namespace curbside {
namespace {

// Pins down the rotation conventions by turning axis vectors and comparing where they land. Euler
// angles are in degrees, in the order pitch, yaw, roll. Vectors are compared component by
// component within a tolerance, because rounding keeps float results from being exact. Whole
// rotations are mostly compared by the angle between them.
void expectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << a << " vs " << b;
  EXPECT_NEAR(a.y, b.y, tolerance) << a << " vs " << b;
  EXPECT_NEAR(a.z, b.z, tolerance) << a << " vs " << b;
}

TEST(Quaternion, PositiveYawTurnsForwardTowardsRightClockwiseFromAbove) {
  expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  // A negative yaw is anticlockwise seen from above: forward swings to the left.
  expectNear(Quaternion::euler(0, -90, 0) * Vector3::forward(), Vector3::left());
  // Positive pitch tips the nose down, positive roll tips the right side down.
  expectNear(Quaternion::euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  // A roll of +90 carries the right axis to up.
  expectNear(Quaternion::euler(0, 0, 90) * Vector3::right(), Vector3::up());
}

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
  // In a product the rightmost rotation acts on the vector first, so this one rolls by 10, pitches
  // by 20 and then yaws by 30.
  Quaternion composed = Quaternion::euler(0, 30, 0) * Quaternion::euler(20, 0, 0) *
                        Quaternion::euler(0, 0, 10);
  EXPECT_LT(Quaternion::angle(Quaternion::euler(20, 30, 10), composed), 1e-2f);
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
  struct Case { Vector3 in, out; };
  // Angles come back within one turn: -10 becomes 350 and 370 becomes 10.
  for (auto c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, -20, -30}, {350, 340, 330}},
                 Case{{0, 370, 0}, {0, 10, 0}}, Case{{45, 180, 0}, {45, 180, 0}}}) {
    expectNear(Quaternion::euler(c.in).eulerAngles(), c.out, 1e-2f);
  }
}

TEST(Quaternion, AngleLookRotationAndRotateTowards) {
  EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), Quaternion::euler(0, 90, 0)), 90, 1e-3f);
  // The angle is that of the shorter way round, so a yaw of 270 is 90 away.
  EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), Quaternion::euler(0, 270, 0)), 90, 1e-3f);
  expectNear(Quaternion::lookRotation(Vector3::right()) * Vector3::forward(), Vector3::right());
  expectNear(Quaternion::lookRotation({0, 0, -1}).eulerAngles(), {0, 180, 0}, 1e-2f);
  Quaternion step = Quaternion::rotateTowards(Quaternion::identity(), Quaternion::euler(0, 90, 0), 30);
  EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), step), 30, 1e-2f);
  // Only 10 degrees remain, less than the step of 30, so the target comes back exactly, without
  // overshoot.
  EXPECT_EQ(Quaternion::rotateTowards(Quaternion::identity(), Quaternion::euler(0, 10, 0), 30),
            Quaternion::euler(0, 10, 0));
}

TEST(Quaternion, LerpClampsItsFraction) {
  Quaternion a = Quaternion::identity(), b = Quaternion::euler(0, 90, 0);
  // A fraction of 2 acts as 1 and -1 acts as 0, so the result stays between the two ends.
  EXPECT_LT(Quaternion::angle(Quaternion::lerp(a, b, 2.0f), b), 1e-2f);
  EXPECT_LT(Quaternion::angle(Quaternion::lerp(a, b, -1.0f), a), 1e-2f);
  EXPECT_NEAR(Quaternion::angle(Quaternion::slerp(a, b, 0.5f), a), 45, 1e-2f);
}

}  // namespace
}  // namespace curbside
