// Scene-file reading of animation curves: [[time, value], [time, value, inTangent, outTangent]].
#pragma once

#include <algorithm>

#include "engine/anim/animation_curve.h"
#include "engine/scene/field_traits.h"

namespace curbside {

// Lets a scene field hold an AnimationCurve, checking each key of the JSON list and reporting the
// first bad one through the load context.
template <>
struct FieldTraits<AnimationCurve> {
  static const char* label() { return "AnimationCurve"; }
  static void decode(const nlohmann::json& j, AnimationCurve& curve, LoadContext& ctx) {
    if (!j.is_array()) {
      ctx.error("expected a list of keys [[time, value], ...], found " + describeJson(j));
      return;
    }
    std::vector<Keyframe> keys;
    for (const nlohmann::json& key : j) {
      const bool good =
          key.is_array() && (key.size() == 2 || key.size() == 4) &&
          std::all_of(key.begin(), key.end(), [](const auto& v) { return v.is_number(); });
      if (!good) {
        ctx.error("expected a key [time, value] or [time, value, inTangent, outTangent], found " +
                  describeJson(key));
        return;
      }
      // A two-number key keeps flat tangents, so [[0, 0], [2, 10]] eases between its ends instead
      // of running straight.
      Keyframe k{key[0].get<float>(), key[1].get<float>()};
      if (key.size() == 4) {
        k.inTangent = key[2].get<float>();
        k.outTangent = key[3].get<float>();
      }
      keys.push_back(k);
    }
    // Assigned only after every key has passed, so an error leaves the field's earlier curve in
    // place.
    curve = AnimationCurve(std::move(keys));
  }
  // A curve holds only numbers, so there are no references to remap.
  static void remap(AnimationCurve&, const RemapTable&) {}
};

}  // namespace curbside
