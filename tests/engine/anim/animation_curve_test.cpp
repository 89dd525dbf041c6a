// AnimationCurve: Hermite shape between keys, key order, and wrapping outside the key range.
#include "engine/anim/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace curbside {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(AnimationCurve, EmptyGivesZeroAndOneKeyGivesItsValueEverywhere) {
  AnimationCurve curve;
  EXPECT_EQ(curve.evaluate(0.5f), 0);
  EXPECT_EQ(curve.length(), 0);
  curve.addKey({1, 7, 3, 3});
  curve.preWrapMode = curve.postWrapMode = WrapMode::loop;
  for (float t : {-5.0f, 1.0f, 9.0f}) EXPECT_EQ(curve.evaluate(t), 7) << t;
}

TEST(AnimationCurve, HermiteScalesTangentsByTheKeyInterval) {
  // A slope of 1 on both ends of a 2 s span is a straight line only if tangents are scaled by 2.
  const AnimationCurve line({{0, 0, 0, 1}, {2, 2, 1, 0}});
  for (float t : {0.0f, 0.5f, 1.0f, 1.7f, 2.0f}) EXPECT_NEAR(line.evaluate(t), t, 1e-6f) << t;
  // Flat end, slope 1 at the start: the bump at the midpoint is 0.125 * interval * slope.
  const AnimationCurve bump({{0, 0, 0, 1}, {2, 0, 0, 0}});
  EXPECT_NEAR(bump.evaluate(1), 0.25f, 1e-6f);
  // Flat tangents give smoothstep between the values.
  const AnimationCurve ease = AnimationCurve::easeInOut(1, 10, 3, 20);
  EXPECT_NEAR(ease.evaluate(1.5f), 10 + 10 * 0.15625f, 1e-5f);
  EXPECT_NEAR(ease.evaluate(2), 15, 1e-5f);
  EXPECT_NEAR(AnimationCurve::linear(0, 0, 4, 8).evaluate(1), 2, 1e-6f);
  EXPECT_EQ(AnimationCurve::constant(0, 1, 3).evaluate(0.3f), 3);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheValueUntilTheNextKey) {
  const AnimationCurve stepped({{0, 1, 0, kInfinity}, {1, 5, kInfinity, 0}, {2, 9, 0, 0}});
  EXPECT_EQ(stepped.evaluate(0.99f), 1);
  EXPECT_EQ(stepped.evaluate(1), 5);
  EXPECT_GT(stepped.evaluate(1.5f), 5);
}

TEST(AnimationCurve, KeysStaySortedAndTakenTimesAreRefused) {
  AnimationCurve curve({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}, {1, 99, 0, 0}});
  ASSERT_EQ(curve.keys().size(), 3u);
  EXPECT_EQ(curve.keys()[1], (Keyframe{1, 10, 0, 0}));
  EXPECT_EQ(curve.addKey({0.5f, 5, 0, 0}), 1);
  EXPECT_EQ(curve.addKey({2, 0, 0, 0}), -1);
  EXPECT_EQ(curve.addKey({std::nanf(""), 0, 0, 0}), -1);
  EXPECT_EQ(curve.addKey({kInfinity, 0, 0, 0}), -1);
  EXPECT_EQ(curve.keys().size(), 4u);
  EXPECT_EQ(curve.length(), 2);
  EXPECT_TRUE(curve.removeKey(0));
  EXPECT_FALSE(curve.removeKey(3));
  EXPECT_EQ(curve.length(), 1.5f);
}

TEST(AnimationCurve, WrapModesBeforeAndAfterTheKeys) {
  // Runs from 10 at t = 1 to 30 at t = 3 in a straight line.
  struct Case {
    WrapMode pre, post;
    float time, value;
  };
  for (auto c :
       {Case{WrapMode::clamp, WrapMode::clamp, -4, 10},
        Case{WrapMode::clamp, WrapMode::clamp, 8, 30},
        Case{WrapMode::loop, WrapMode::clamp, 0.5f, 25},
        Case{WrapMode::clamp, WrapMode::loop, 3.5f, 15},
        Case{WrapMode::clamp, WrapMode::loop, 5, 10}, Case{WrapMode::clamp, WrapMode::loop, -1, 10},
        Case{WrapMode::pingPong, WrapMode::clamp, 0.5f, 15},
        Case{WrapMode::clamp, WrapMode::pingPong, 3.5f, 25},
        Case{WrapMode::clamp, WrapMode::pingPong, 5.5f, 15},
        Case{WrapMode::loop, WrapMode::loop, kInfinity, 30},
        Case{WrapMode::pingPong, WrapMode::loop, -kInfinity, 10},
        Case{WrapMode::loop, WrapMode::loop, std::nanf(""), 10}}) {
    AnimationCurve curve = AnimationCurve::linear(1, 10, 3, 30);
    curve.preWrapMode = c.pre;
    curve.postWrapMode = c.post;
    EXPECT_NEAR(curve.evaluate(c.time), c.value, 1e-4f)
        << "t " << c.time << " pre " << int(c.pre) << " post " << int(c.post);
  }
}

}  // namespace
}  // namespace curbside
