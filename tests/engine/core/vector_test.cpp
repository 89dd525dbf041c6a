// Scalar and vector helpers the steering, cameras and UI hit tests rely on.
#include "engine/core/vector.h"
#include "engine/core/rect.h"

#include <gtest/gtest.h>

namespace curbside {
namespace {

// Checks the scalar helpers, Vector3 angles and steps, and the Rect hit test, mostly at the ends
// of their ranges, where a result has to clamp, wrap or stop.
TEST(Mathf, LerpAndClampKeepToTheirEnds) {
  EXPECT_FLOAT_EQ(lerp(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(lerp(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(lerpUnclamped(2, 4, 1.5f), 5);
  EXPECT_FLOAT_EQ(clamp(7.0f, 0.0f, 5.0f), 5);
  EXPECT_EQ(clamp(-2, 0, 5), 0);
  EXPECT_FLOAT_EQ(clamp01(1.2f), 1);
}

TEST(Mathf, DeltaAngleIsTheShortestSignedTurn) {
  struct Case {
    float from, to, delta;
  };
  // From 10 to 350 is +340, which wraps to -20. A half turn comes out as +180 in the cases here:
  // 540 - 360 = 180.
  for (auto c : {Case{10, 350, -20}, Case{350, 10, 20}, Case{0, 180, 180}, Case{0, 540, 180},
                 Case{-90, 90, 180}, Case{720, 30, 30}, Case{0, -190, 170}}) {
    EXPECT_NEAR(deltaAngle(c.from, c.to), c.delta, 1e-4f) << c.from << " -> " << c.to;
  }
}

TEST(Vector3, AngleIsUnsignedWithinZeroTo180) {
  struct Case {
    Vector3 a, b;
    float degrees;
  };
  // Length does not affect the angle, as the 45 degree case shows. A zero vector has no direction
  // and gives 0.
  for (auto c : {Case{Vector3::forward(), Vector3::forward(), 0},
                 Case{Vector3::forward(), Vector3::right(), 90},
                 Case{Vector3::forward(), Vector3::left(), 90},
                 Case{Vector3::forward(), Vector3::back(), 180}, Case{{1, 1, 0}, {2, 0, 0}, 45},
                 Case{Vector3::zero(), Vector3::up(), 0}}) {
    EXPECT_NEAR(Vector3::angle(c.a, c.b), c.degrees, 1e-3f) << c.a << " " << c.b;
  }
}

TEST(Vector3, MoveTowardsStopsAtTheTarget) {
  EXPECT_EQ(Vector3::moveTowards({0, 0, 0}, {10, 0, 0}, 3), Vector3(3, 0, 0));
  // The target is 1 away and the step is 3, so the result is the target itself.
  EXPECT_EQ(Vector3::moveTowards({0, 0, 0}, {1, 0, 0}, 3), Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(moveTowards(5, 0, 2), 3);
  EXPECT_FLOAT_EQ(moveTowards(5, 6, 2), 6);
}

TEST(Rect, ContainsTheMinimumEdgesButNotTheMaximumOnes) {
  const Rect r{10, 20, 100, 50};
  struct Case {
    Vector2 p;
    bool inside;
  };
  // The rectangle spans x from 10 to 110 and y from 20 to 70. With the maximum edges left out, a
  // point on the border between two touching rectangles belongs to just one.
  for (auto c : {Case{{10, 20}, true}, Case{{60, 45}, true}, Case{{110, 45}, false},
                 Case{{60, 70}, false}, Case{{9.99f, 45}, false}, Case{{109.9f, 69.9f}, true}}) {
    EXPECT_EQ(r.contains(c.p), c.inside) << c.p;
  }
}

}  // namespace
}  // namespace curbside
