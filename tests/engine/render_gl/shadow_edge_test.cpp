// A shadow's straight edge at 1280 x 720 stays straight: a long wall's shadow, seen at a slant
// as the chase camera sees the road, is traced column by column and compared with the straight
// line through it: where the edge steps along the shadow map's texels it leaves the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/assets_install.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "tests/engine/render_gl/gl_window.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside::testing {
namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kWallHeight = 2.5f;
const Vector3 kTravel = Vector3(1.0f, -1.0f, 0.35f).normalized();

float brightness(Color c) {
  return (c.r + c.g + c.b) / 3;
}

struct EdgeTrace {
  int columns = 0;
  float worst = 0;  // pixels between the traced edge and the straight line through it
};

// Draws a wall along z and traces its shadow's far edge on the ground.
EdgeTrace traceShadowEdge(const GlRendererOptions& options, const char* name) {
  registerRenderTypes();
  Engine engine;
  installRenderAssets(engine);
  std::string error;
  auto renderer = GlRenderer::create(error, options);
  EXPECT_TRUE(renderer) << error;
  if (!renderer) return {};
  auto material = [&](const char* name, Color c) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = c;
    engine.assets().add(m);
    return m;
  };
  auto grey = material("Grey", Color(0.7f, 0.7f, 0.7f));
  auto box = [&](Vector3 at, Vector3 size) {
    GameObject& o = GameObject::create("Box");
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(size);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.mesh = Ref<Mesh>(engine.assets().find<Mesh>("Box"));
    r.sharedMaterial = Ref<Material>(grey.get());
  };
  box({0, -0.05f, 0}, {80, 0.1f, 80});
  box({0, kWallHeight / 2, 0}, {0.2f, kWallHeight, 30});
  GameObject& sun = GameObject::create("Sun");
  sun.transform().setLocalRotation(Quaternion::lookRotation(kTravel));
  sun.addComponent<Light>().shadows = LightShadows::hard;
  GameObject& eye = GameObject::create("Camera");
  eye.tag = Camera::kMainCameraTag;
  eye.transform().setLocalPosition({-1, 4, -9});
  eye.transform().lookAt({3.5f, 0, 1});
  Camera& camera = eye.addComponent<Camera>();

  engine.frame(1.0 / 60);
  renderer->render(engine, kW, kH);
  const RgbaImage image = renderer->readPixels();
  if (const char* dir = std::getenv("CURBSIDE_KEEP_SCREENSHOTS"))
    savePng(image, std::string(dir) + "/shadow_edge_" + name + ".png", error);

  // The edge on the ground: the wall's top edge carried along the light.
  const float reach = kWallHeight / -kTravel.y;
  auto ground = [&](float z) { return Vector3(0.1f, kWallHeight, z) + kTravel * reach; };
  const gl::CameraView view = gl::cameraView(camera, static_cast<float>(kW) / kH);
  const Rect screen(0, 0, kW, kH);
  auto a = gl::worldToScreen(view, ground(-6), screen);
  auto b = gl::worldToScreen(view, ground(14), screen);
  EXPECT_TRUE(a && b);
  if (!a || !b) return {};
  // Rows from the top. The trace runs along the edge's longer screen axis, u, and finds the
  // crossing across it, v: a steep edge swaps the two.
  const float ax0 = a->x, ay0 = kH - 1 - a->y, bx0 = b->x, by0 = kH - 1 - b->y;
  const bool steep = std::fabs(by0 - ay0) > std::fabs(bx0 - ax0);
  const float au = steep ? ay0 : ax0, av = steep ? ax0 : ay0;
  const float bu = steep ? by0 : bx0, bv = steep ? bx0 : by0;
  auto at = [&](int u, int v) { return brightness(steep ? image.pixel(v, u) : image.pixel(u, v)); };
  const int um = static_cast<int>((au + bu) / 2), vm = static_cast<int>((av + bv) / 2);
  const float side0 = at(um, vm - 25), side1 = at(um, vm + 25);
  const float mid = (side0 + side1) / 2;
  EXPECT_GT(std::fabs(side1 - side0), 0.15f)
      << "no shadow edge between " << side0 << " and " << side1;

  std::vector<float> xs, ys;
  const int u0 = static_cast<int>(std::min(au, bu)) + 1, u1 = static_cast<int>(std::max(au, bu));
  for (int u = std::max(u0, 0); u < std::min(u1, steep ? kH : kW); ++u) {
    const float predicted = av + (bv - av) * (u - au) / (bu - au);
    // Where brightness crosses the middle, to a fraction of a pixel.
    for (int v = static_cast<int>(predicted) - 12; v < static_cast<int>(predicted) + 12; ++v) {
      const float v0 = at(u, v), v1 = at(u, v + 1);
      if ((v0 - mid) * (v1 - mid) <= 0 && v0 != v1) {
        xs.push_back(static_cast<float>(u));
        ys.push_back(static_cast<float>(v) + (mid - v0) / (v1 - v0));
        break;
      }
    }
  }
  EdgeTrace trace;
  trace.columns = static_cast<int>(xs.size());
  if (xs.size() < 2) return trace;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    sx += xs[i], sy += ys[i], sxx += xs[i] * xs[i], sxy += xs[i] * ys[i];
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), offset = (sy - slope * sx) / n;
  for (std::size_t i = 0; i < xs.size(); ++i)
    trace.worst =
        std::max(trace.worst, static_cast<float>(std::fabs(ys[i] - (slope * xs[i] + offset))));
  return trace;
}

TEST(ShadowEdge, AStraightShadowEdgeStaysWithinAFewPixelsOfStraight) {
  CURBSIDE_REQUIRE_DISPLAY();
  GlWindow window(kW, kH);
  ASSERT_TRUE(window.ok()) << window.error();
  // The game's high quality (desktop.h) against the map the renderer had before it.
  GlRendererOptions high;
  high.softShadows = true;
  high.shadowMapSize = 2048;
  high.shadowDistance = 30;
  GlRendererOptions before;
  before.softShadows = false;
  before.shadowMapSize = 1024;
  before.shadowDistance = 60;
  const EdgeTrace now = traceShadowEdge(high, "high");
  const EdgeTrace old = traceShadowEdge(before, "before");
  RecordProperty("highWorstPixels", std::to_string(now.worst));
  RecordProperty("beforeWorstPixels", std::to_string(old.worst));
  ASSERT_GT(now.columns, 200) << "the edge was not found across the screen";
  // About 2 px now; the map as it was stepped 10 px off the line.
  EXPECT_LT(now.worst, 3.0f) << "the map as it was: " << old.worst << " px";
  EXPECT_LT(now.worst * 3, old.worst);
}

}  // namespace
}  // namespace curbside::testing
