// Light, and RenderSettings: the scene-wide fog, ambient and sky values the renderer reads.
#pragma once

#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

enum class LightType { directional, point, spot };
enum class LightShadows { none, hard, soft };

class Light : public Behaviour {
 public:
  LightType type = LightType::directional;
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot lights
  float spotAngle = 30.0f;  // degrees, spot lights
  LightShadows shadows = LightShadows::none;

  // The renderer draws shadows from one light only: the first active, enabled directional light
  // that asks for them, in scene order; null when none does.
  static Light* shadowCaster();

  static void reflect(TypeInfo<Light>& t);
};

struct RenderEnvironment {
  Color ambientColor{0.36f, 0.38f, 0.42f, 1.0f};
  Color skyColor{0.45f, 0.65f, 0.90f, 1.0f};      // straight up
  Color horizonColor{0.80f, 0.86f, 0.92f, 1.0f};  // at the horizon, and below it
  bool fog = false;
  Color fogColor{0.75f, 0.80f, 0.85f, 1.0f};
  float fogDensity = 0.01f;  // exponential squared fog
};

// Placed once per scene; the first active one in the loaded scenes wins.
class RenderSettings : public Component, public RenderEnvironment {
 public:
  // The values of the active RenderSettings, or the defaults when a scene has none.
  static RenderEnvironment current();

  static void reflect(TypeInfo<RenderSettings>& t);
};

}  // namespace curbside
