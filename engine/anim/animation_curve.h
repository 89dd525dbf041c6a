// AnimationCurve: keyframes with tangents, evaluated by cubic Hermite, wrapped before and after.
#pragma once

#include <vector>

namespace curbside {

// Tangents are slopes (value per second). An infinite tangent holds the key's value until the
// next key, for stepped curves.
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;

  constexpr bool operator==(const Keyframe&) const = default;
};

enum class WrapMode { clamp, loop, pingPong };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time; a key at a time already taken, or at a time that is not finite,
  // is dropped.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve constant(float timeStart, float timeEnd, float value);
  static AnimationCurve linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat tangents at both ends: slow out, slow in.
  static AnimationCurve easeInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // 0 with no keys, the key's value with one.
  float evaluate(float time) const;

  // The index the key lands at, or -1 (curve unchanged) when its time is taken or not finite.
  int addKey(Keyframe key);
  bool removeKey(int index);
  const std::vector<Keyframe>& keys() const { return keys_; }
  // Time from the first key to the last; 0 with fewer than two keys.
  float length() const;

  WrapMode preWrapMode = WrapMode::clamp;
  WrapMode postWrapMode = WrapMode::clamp;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace curbside
