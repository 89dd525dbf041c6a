// Camera and light lookups: the main camera, drawing order and the one shadow caster.
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/render/assets_install.h"
#include "engine/render/light.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

// Checks how cameras, lights and render settings are found through static lookups that take no
// engine. addCamera builds one tagged camera with a depth, and the tests switch cameras on and off
// or add lights, then ask again. Each test declares its Engine before creating objects.
Camera& addCamera(const char* name, const char* tag, float depth) {
  GameObject& object = GameObject::create(name);
  object.tag = tag;
  Camera& camera = object.addComponent<Camera>();
  camera.depth = depth;
  return camera;
}

TEST(Camera, MainIsTheFirstLiveTaggedCameraAndAllDrawByDepth) {
  Engine engine;
  registerRenderTypes();
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& off = addCamera("Off", "MainCamera", 0);
  Camera& overlay = addCamera("Overlay", "Untagged", 5);
  Camera& chase = addCamera("Chase", "MainCamera", -1);
  off.setEnabled(false);
  // Off was created first and has the tag, but it is disabled, so the search passes over it.
  EXPECT_EQ(Camera::main(), &chase);
  chase.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  chase.gameObject().setActive(true);
  off.setEnabled(true);
  // Sorted by depth, -1, 0, 5, and not by creation order. The tag plays no part here, so the
  // untagged overlay is included.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&chase, &off, &overlay}));
}

TEST(Light, OneDirectionalLightCastsShadowsAndSettingsDefaultWithoutAScene) {
  Engine engine;
  registerRenderTypes();
  EXPECT_EQ(Light::shadowCaster(), nullptr);
  EXPECT_FALSE(RenderSettings::current().fog);
  Light& lamp = GameObject::create("Lamp").addComponent<Light>();
  lamp.type = LightType::point;
  // The lamp is the oldest light that casts shadows, yet it must not be chosen, because it is a
  // point light.
  lamp.shadows = LightShadows::hard;
  Light& sun = GameObject::create("Sun").addComponent<Light>();
  sun.shadows = LightShadows::soft;
  Light& moon = GameObject::create("Moon").addComponent<Light>();
  moon.shadows = LightShadows::soft;
  // Neither sun nor moon sets a type, so a new Light is directional by default. Both qualify, and
  // the one created first wins.
  EXPECT_EQ(Light::shadowCaster(), &sun);

  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [{"name": "Env", "components": [
    {"type": "RenderSettings", "fog": true, "fogDensity": 0.05, "skyColor": "#102030"}]}]})",
                                           "env"));
  engine.frame(1.0 / 60);
  RenderEnvironment env = RenderSettings::current();
  EXPECT_TRUE(env.fog);
  EXPECT_FLOAT_EQ(env.fogDensity, 0.05f);
  EXPECT_EQ(env.skyColor, Color::fromBytes(0x10, 0x20, 0x30));
}

}  // namespace
}  // namespace curbside
