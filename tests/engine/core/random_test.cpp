// Random: repeatable after a seed, ranges that keep to their ends.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace curbside {
namespace {

// Checks the shared Random stream and separate RandomGenerator objects, both for repeatability and
// for the limits of their ranges. Tests that draw from the shared stream seed it first, so they do
// not depend on what ran before.
TEST(Random, SeedMakesTheSharedStreamRepeatable) {
  auto draw = [] {
    std::vector<float> values;
    for (int i = 0; i < 20; ++i) {
      values.push_back(Random::value());
      values.push_back(float(Random::range(0, 1000)));
      values.push_back(Random::range(-5.0f, 5.0f));
    }
    return values;
  };
  Random::seed(42);
  const auto first = draw();
  Random::seed(42);
  EXPECT_EQ(draw(), first);
  Random::seed(43);
  EXPECT_NE(draw(), first);
}

TEST(Random, OwnGeneratorMatchesTheSharedOneForTheSameSeed) {
  Random::seed(7);
  RandomGenerator own(7);
  // The two keep separate state, so the order in which the arguments are evaluated does not
  // matter.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(own.range(0, 100), Random::range(0, 100));
}

TEST(Random, IntRangeExcludesItsMaximumAndReachesEveryValue) {
  RandomGenerator g(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // The values run from -3 to 3, seven in all; 2000 draws make missing one of them practically
    // impossible.
    const int v = g.range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
  // The full int range must not overflow the span.
  for (int i = 0; i < 100; ++i) EXPECT_LT(g.range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, EmptyIntRangeGivesItsMinimum) {
  RandomGenerator g(1);
  struct Case {
    int min, maxExclusive;
  };
  // The last pair is reversed at the extremes, where subtracting the ends as int would overflow.
  for (auto c : {Case{5, 5}, Case{5, 4}, Case{0, 1}, Case{INT_MAX, INT_MIN}}) {
    EXPECT_EQ(g.range(c.min, c.maxExclusive), c.min) << c.min << ".." << c.maxExclusive;
  }
}

TEST(Random, FloatRangeStaysInsideBothEndsInEitherOrder) {
  RandomGenerator g(3);
  // Each starts at the opposite end, so the first draw replaces both.
  float low = 1, high = 0;
  for (int i = 0; i < 5000; ++i) {
    const float v = g.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    low = std::min(low, v);
    high = std::max(high, v);
    const float r = g.range(0.1f, 0.3f);
    ASSERT_GE(r, 0.1f);
    ASSERT_LE(r, 0.3f);
    const float reversed = g.range(2.0f, -2.0f);
    ASSERT_GE(reversed, -2.0f);
    ASSERT_LE(reversed, 2.0f);
  }
  EXPECT_LT(low, 0.01f);
  EXPECT_GT(high, 0.99f);
  EXPECT_EQ(g.range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace curbside
