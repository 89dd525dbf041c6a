// Random numbers: a seedable generator type and the process-wide one behind Random's statics.
#pragma once

#include <cstdint>
#include <random>

namespace curbside {

// One stream of numbers. The mapping from raw draws to ranges is our own, so a seed gives the
// same sequence with every standard library.
class RandomGenerator {
 public:
  static constexpr uint32_t kDefaultSeed = 5489u;

  explicit RandomGenerator(uint32_t seed = kDefaultSeed) : engine_(seed) {}

  void seed(uint32_t seed) { engine_.seed(seed); }
  // min..maxExclusive-1; min when the range is empty.
  int range(int min, int maxExclusive);
  // min..max, both ends included; the ends may come in either order.
  float range(float min, float max);
  // 0..1, both ends included.
  float value();

 private:
  std::mt19937 engine_;
};

// The shared stream the game draws from. It starts from an unpredictable seed; seed() makes
// everything after it repeatable.
class Random {
 public:
  static int range(int min, int maxExclusive);
  static float range(float min, float max);
  static float value();
  static void seed(uint32_t seed);
};

}  // namespace curbside
