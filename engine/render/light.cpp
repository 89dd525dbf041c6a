// Shadow caster and environment lookup in the running engine's world.
#include "engine/render/light.h"

#include "engine/scene/engine.h"

namespace curbside {

// Searches the current engine's world on each call, with nothing cached, for the light that casts
// shadows and for the scene's environment values. Without an engine the answers are null and the
// default environment. The reflect functions register the fields of both components under fixed
// names.
Light* Light::shadowCaster() {
  if (!Engine::exists()) return nullptr;
  for (Light* light : Engine::current().world().findObjectsOfType<Light>())
    if (light->type == LightType::directional && light->shadows != LightShadows::none) return light;
  return nullptr;
}

void Light::reflect(TypeInfo<Light>& t) {
  t.field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("shadows", &Light::shadows);
}

RenderEnvironment RenderSettings::current() {
  if (!Engine::exists()) return {};
  if (auto* settings = Engine::current().world().findObjectOfType<RenderSettings>())
    return static_cast<const RenderEnvironment&>(*settings);
  return {};
}

void RenderSettings::reflect(TypeInfo<RenderSettings>& t) {
  t.field("ambientColor", &RenderSettings::ambientColor)
      .field("skyColor", &RenderSettings::skyColor)
      .field("horizonColor", &RenderSettings::horizonColor)
      .field("fog", &RenderSettings::fog)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogDensity", &RenderSettings::fogDensity);
}

}  // namespace curbside
