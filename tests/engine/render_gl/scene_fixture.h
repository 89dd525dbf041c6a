// A small scene built in code for the renderer tests: a red box on a grey ground under one
// shadow-casting sun, seen from the front right, with a canvas for UI checks.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/assets_install.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render_gl/gl_window.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside::testing {

inline constexpr int kWidth = 320, kHeight = 240;
// Where the sun's light travels: from the front left, downwards.
inline const Vector3 kSunTravel = Vector3(0.6f, -1.0f, 0.9f).normalized();

// Set CURBSIDE_KEEP_SCREENSHOTS to a folder to look at what the tests saw.
inline void keep(const RgbaImage& image, const char* name) {
  if (const char* dir = std::getenv("CURBSIDE_KEEP_SCREENSHOTS")) {
    std::string error;
    savePng(image, std::string(dir) + "/" + name + ".png", error);
  }
}

class RenderWorld {
 public:
  RenderWorld() : window(kWidth, kHeight) {
    registerRenderTypes();
    registerUiTypes();
    installRenderAssets(engine);
    installUi(engine).input().setScreenSize(kWidth, kHeight);
    if (!window.ok()) return;
    std::string error;
    renderer = GlRenderer::create(error);
    if (!renderer) {
      this->error = error;
      return;
    }
    engine.findSystem<UiSystem>()->setTextMeasure(renderer->textMeasure());
  }
  ~RenderWorld() {
    if (auto* ui = engine.findSystem<UiSystem>()) ui->setTextMeasure({});
  }
  bool ok() const { return window.ok() && renderer != nullptr; }
  std::string problem() const { return window.ok() ? error : window.error(); }

  std::shared_ptr<Material> material(const std::string& name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    engine.assets().add(m);
    return m;
  }
  MeshRenderer& box(const std::string& name, Vector3 at, Vector3 size, Material& m,
                    const char* mesh = "Box") {
    GameObject& o = GameObject::create(name);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(size);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.mesh = Ref<Mesh>(engine.assets().find<Mesh>(mesh));
    r.sharedMaterial = Ref<Material>(&m);
    return r;
  }
  Camera& camera(Vector3 at, Vector3 lookAt) {
    GameObject& o = GameObject::create("Camera");
    o.tag = Camera::kMainCameraTag;
    o.transform().setLocalPosition(at);
    o.transform().lookAt(lookAt);
    return o.addComponent<Camera>();
  }
  Light& sun(Vector3 travel, LightShadows shadows = LightShadows::hard) {
    GameObject& o = GameObject::create("Sun");
    o.transform().setLocalRotation(Quaternion::lookRotation(travel));
    Light& l = o.addComponent<Light>();
    l.shadows = shadows;
    return l;
  }
  // The test scene; the camera is returned so pixels can be found by projecting world points.
  Camera& standardScene() {
    box("Ground", {0, -0.05f, 0}, {20, 0.1f, 20}, *material("Grey", Color(0.7f, 0.7f, 0.7f)));
    box("Red", {0, 0.5f, 0}, {1, 1, 1}, *material("Red", Color(0.9f, 0.1f, 0.1f)));
    sun(kSunTravel);
    return camera({2.5f, 3.0f, -5.0f}, {0, 0.3f, 0});
  }

  RgbaImage draw() {
    engine.frame(1.0 / 60);
    renderer->render(engine, kWidth, kHeight);
    return renderer->readPixels();
  }
  // The colour where a world point appears through the camera.
  static Color at(const RgbaImage& image, const Camera& camera, Vector3 world) {
    gl::CameraView view = gl::cameraView(camera, static_cast<float>(kWidth) / kHeight);
    auto p = gl::worldToScreen(view, world, Rect(0, 0, kWidth, kHeight));
    if (!p) return Color::clear();
    return image.pixel(static_cast<int>(p->x), kHeight - 1 - static_cast<int>(p->y));
  }
  static float brightness(Color c) { return (c.r + c.g + c.b) / 3; }

  GlWindow window;
  Engine engine;
  std::unique_ptr<GlRenderer> renderer;
  std::string error;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CURBSIDE_REQUIRE_DISPLAY();
    world = std::make_unique<RenderWorld>();
    if (!world->ok()) GTEST_SKIP() << "no OpenGL 3.3: " << world->problem();
  }
  std::unique_ptr<RenderWorld> world;
};

}  // namespace curbside::testing
