// The range mappings of RandomGenerator and the locked process-wide stream.
#include "engine/core/random.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace curbside {

int RandomGenerator::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // The span fits 32 bits even for the full int range; rejecting the short tail keeps every
  // outcome equally likely.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float RandomGenerator::value() {
  // 24 bits fill a float's mantissa; dividing by the largest draw makes 1 reachable.
  constexpr double kLargest = double((1u << 24) - 1);
  return static_cast<float>(double(engine_() >> 8) / kLargest);
}

float RandomGenerator::range(float min, float max) {
  const double t = value();
  const float result = static_cast<float>(min + (double(max) - double(min)) * t);
  // Rounding must never step outside the ends a caller asked for.
  return std::clamp(result, std::min(min, max), std::max(min, max));
}

namespace {

uint32_t unpredictableSeed() {
  try {
    return std::random_device{}();
  } catch (...) {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

struct SharedStream {
  std::mutex mutex;
  RandomGenerator generator{unpredictableSeed()};
};

SharedStream& shared() {
  static SharedStream s;
  return s;
}

}  // namespace

int Random::range(int min, int maxExclusive) {
  std::lock_guard lock(shared().mutex);
  return shared().generator.range(min, maxExclusive);
}

float Random::range(float min, float max) {
  std::lock_guard lock(shared().mutex);
  return shared().generator.range(min, max);
}

float Random::value() {
  std::lock_guard lock(shared().mutex);
  return shared().generator.value();
}

void Random::seed(uint32_t seed) {
  std::lock_guard lock(shared().mutex);
  shared().generator.seed(seed);
}

}  // namespace curbside
