// Hermite evaluation and wrapping of AnimationCurve.
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"

namespace curbside {
namespace {

// Tangents are scaled by the key interval so that they stay slopes whatever the spacing.
float hermite(const Keyframe& a, const Keyframe& b, float time) {
  const float interval = b.time - a.time;
  // A non-finite tangent on either side holds the earlier key's value until the next key. It must
  // be caught before the blend, where infinity times a zero weight would give NaN.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float s = (time - a.time) / interval;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // The two value weights add up to 1. Between (0, 0) and (2, 10) with flat tangents, time 1 gives
  // s = 0.5, weights of 0.5 each and a result of 5.
  return h00 * a.value + h10 * interval * a.outTangent + h01 * b.value +
         h11 * interval * b.inTangent;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  keys_.reserve(keys.size());
  // Adding keys singly sorts them and drops repeated times, so the first key given for a time
  // wins.
  for (const Keyframe& key : keys) addKey(key);
}

AnimationCurve AnimationCurve::constant(float timeStart, float timeEnd, float value) {
  return linear(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
  const float interval = timeEnd - timeStart;
  // With equal times the slope is set to 0 to avoid dividing by zero; addKey then drops the second
  // key, leaving a constant valueStart.
  const float slope = interval == 0 ? 0 : (valueEnd - valueStart) / interval;
  return AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::easeInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
  return AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

int AnimationCurve::addKey(Keyframe key) {
  if (!std::isfinite(key.time)) return -1;
  // Finds the first key not earlier than the new one, so a key with the same time can only be at
  // this position.
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != keys_.end() && at->time == key.time) return -1;
  return int(keys_.insert(at, key) - keys_.begin());
}

bool AnimationCurve::removeKey(int index) {
  if (index < 0 || index >= int(keys_.size())) return false;
  keys_.erase(keys_.begin() + index);
  return true;
}

float AnimationCurve::length() const {
  return keys_.size() < 2 ? 0.0f : keys_.back().time - keys_.front().time;
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  const float span = length();
  // NaN must leave here, as it fails both range tests below and would reach the key search.
  if (span <= 0 || std::isnan(time)) return first.value;

  if (time < first.time || time > last.time) {
    const WrapMode mode = time < first.time ? preWrapMode : postWrapMode;
    // An endless time has no place in a cycle; it rests on the end it ran towards.
    if (mode == WrapMode::clamp || std::isinf(time)) {
      return time < first.time ? first.value : last.value;
    }
    // The cycle is measured from the first key, which need not be at time 0.
    const float local = time - first.time;
    time = first.time + (mode == WrapMode::loop ? repeat(local, span) : pingPong(local, span));
    // Rounding in the addition could land just outside the keys, and a time before the first would
    // leave next - 1 without a key.
    time = std::clamp(time, first.time, last.time);
  }

  // The next key is strictly later than time, so the interval in hermite is above 0; a time
  // exactly on the last key finds none and takes its value.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  if (next == keys_.end()) return last.value;
  return hermite(*(next - 1), *next, time);
}

}  // namespace curbside
