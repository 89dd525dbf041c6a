// Renderer frames at 1280 x 720 on Mesa's software rasteriser under a private Xvfb: a scene of
// 2,000 meshes in 20 materials against frames that only clear the screen, and UI text drawing
// with its heap allocations counted once the glyphs are cached.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/render/assets_install.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "tests/bench/render_support.h"
#include "tests/engine/render_gl/gl_window.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// Every heap allocation in the program is counted. GCC cannot see that both sides are replaced.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace curbside {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// One window, engine and scene for the whole run.
struct Bench {
  Bench() : window(kWidth, kHeight) {
    registerRenderTypes();
    registerUiTypes();
    installRenderAssets(engine);
    installUi(engine).input().setScreenSize(kWidth, kHeight);
    if (!window.ok()) return;
    if (!byPassParts.with(4)) return;
    SDL_GL_SetSwapInterval(0);
    buildScene();
    engine.frame(1.0 / 60);
  }

  void buildScene() {
    std::shared_ptr<Material> materials[20];
    for (int i = 0; i < 20; ++i) {
      materials[i] = std::make_shared<Material>();
      materials[i]->name = "M" + std::to_string(i);
      materials[i]->color = Color(0.3f + 0.035f * i, 0.8f - 0.03f * i, 0.5f);
      engine.assets().add(materials[i]);
    }
    Mesh* box = engine.assets().find<Mesh>("Box");
    for (int i = 0; i < 2000; ++i) {
      GameObject& o = GameObject::create("Prop");
      o.transform().setLocalPosition({static_cast<float>(i % 50) * 2.0f - 50.0f, 0.5f,
                                      static_cast<float>(i / 50) * 2.0f - 10.0f});
      MeshRenderer& r = o.addComponent<MeshRenderer>();
      r.mesh = Ref<Mesh>(box);
      props.push_back(&r);
      r.sharedMaterial = Ref<Material>(materials[i % 20].get());
    }
    GameObject& ground = GameObject::create("Ground");
    ground.transform().setLocalScale({200, 1, 200});
    MeshRenderer& g = ground.addComponent<MeshRenderer>();
    g.mesh = Ref<Mesh>(engine.assets().find<Mesh>("Plane"));
    g.sharedMaterial = Ref<Material>(materials[0].get());
    GameObject& sun = GameObject::create("Sun");
    sun.transform().setLocalRotation(Quaternion::euler(50, 30, 0));
    sun.addComponent<Light>().shadows = LightShadows::hard;
    GameObject& camera = GameObject::create("Camera");
    cameraTransform = &camera.transform();
    camera.tag = Camera::kMainCameraTag;
    camera.transform().setLocalPosition({0, 12, -25});
    camera.transform().lookAt({0, 0, 10});
    camera.addComponent<Camera>();
  }

  const char* problem() {
    if (!testing::XvfbDisplay::shared().ok()) return "no display";
    if (!window.ok()) return "no window";
    if (!byPassParts.with(4)) return "no renderer";
    return nullptr;
  }
  void finish() {
    window.swap();
    glFinish();
  }

  // Every fourth prop a sphere (528 triangles against the box's 12), or all boxes.
  void useSpheres(bool on) {
    Mesh* mesh = engine.assets().find<Mesh>(on ? "Sphere" : "Box");
    for (std::size_t i = 0; i < props.size(); i += 4) props[i]->mesh = Ref<Mesh>(mesh);
  }

  testing::GlWindow window;
  Engine engine;
  std::vector<MeshRenderer*> props;
  Transform* cameraTransform = nullptr;
  bench::RenderersByPassParts byPassParts;
};

Bench* bench() {
  if (!testing::XvfbDisplay::shared().ok()) return nullptr;
  static Bench b;
  return &b;
}

#define SKIP_WITHOUT_RENDERER(state, b)                                              \
  if (!(b) || (b)->problem()) {                                                      \
    (state).SkipWithError((b) ? (b)->problem() : "no display (Xvfb did not start)"); \
    return;                                                                          \
  }

void BM_ClearOnly(benchmark::State& state) {
  Bench* b = bench();
  SKIP_WITHOUT_RENDERER(state, b);
  const double mainBefore = bench::threadSeconds();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.4f, 0.6f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    b->finish();
  }
  state.counters["mainThreadMs"] =
      (bench::threadSeconds() - mainBefore) * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// First argument 0: boxes only; 1: a quarter of them spheres; 2: boxes seen from a camera that
// moves every frame, as while driving. Second: the parts each pass is handed to the driver in
// at most (the renderer's default, 4, against 1: whole, as passes of a course go).
void BM_Scene2000Meshes20Materials(benchmark::State& state) {
  Bench* b = bench();
  SKIP_WITHOUT_RENDERER(state, b);
  GlRenderer* renderer = b->byPassParts.with(static_cast<int>(state.range(1)));
  if (!renderer) return state.SkipWithError(b->byPassParts.error().c_str());
  b->useSpheres(state.range(0) == 1);
  const bool moving = state.range(0) == 2;
  const Vector3 start = b->cameraTransform->localPosition();
  int frame = 0;
  for (int i = 0; i < 4; ++i) {  // settles the uploads and shader variants
    renderer->render(b->engine, kWidth, kHeight);
    b->finish();
  }
  long long before = allocations.load();
  const double mainBefore = bench::threadSeconds();
  for (auto _ : state) {
    if (moving) b->cameraTransform->setLocalPosition(start + Vector3(0.05f * (++frame % 40), 0, 0));
    renderer->render(b->engine, kWidth, kHeight);
    b->finish();
  }
  b->cameraTransform->setLocalPosition(start);
  state.counters["mainThreadMs"] =
      (bench::threadSeconds() - mainBefore) * 1e3 / static_cast<double>(state.iterations());
  // CURBSIDE_KEEP_SCREENSHOTS names a folder for a look at what was measured.
  if (const char* dir = std::getenv("CURBSIDE_KEEP_SCREENSHOTS")) {
    renderer->render(b->engine, kWidth, kHeight);
    std::string error;
    savePng(renderer->readPixels(),
            std::string(dir) + "/bench_scene_" + std::to_string(state.range(0)) + "_" +
                std::to_string(state.range(1)) + ".png",
            error);
    b->finish();
  }
  RenderStats s = renderer->stats();
  state.counters["drawCalls"] = s.scene.drawCalls;
  state.counters["shadowDrawCalls"] = s.scene.shadowDrawCalls;
  state.counters["instances"] = s.scene.instances;
  state.counters["allocsPerFrame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
// CPU time counts every thread of the process: llvmpipe's rasteriser threads do most of the work,
// and on a shared machine their total moves less than the wall clock.
BENCHMARK(BM_Scene2000Meshes20Materials)
    ->ArgsProduct({{0, 1, 2}, {4, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Twenty labels whose numbers change every frame, drawn from cached glyphs.
void BM_TextFrame(benchmark::State& state) {
  Bench* b = bench();
  SKIP_WITHOUT_RENDERER(state, b);
  std::string error;
  gl::GpuCache cache;
  auto glyphs = gl::GlyphCache::create({}, error);
  auto ui = gl::UiRenderer::create(cache, *glyphs, error);
  if (!glyphs || !ui) return state.SkipWithError(error.c_str());
  GameObject& canvasObject = GameObject::create("Hud");
  canvasObject.addComponent<Canvas>().scaleMode = CanvasScaleMode::constantPixelSize;
  std::vector<Text*> labels;
  for (int i = 0; i < 20; ++i) {
    GameObject& o = GameObject::create("Label", &canvasObject.transform());
    RectTransform& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {20.0f + (i % 4) * 300.0f, 40.0f + (i / 4) * 60.0f};
    rt.sizeDelta = {280, 50};
    Text& t = o.addComponent<Text>();
    t.fontSize = 20 + (i % 3) * 8;
    t.fontStyle = i % 2 ? FontStyle::bold : FontStyle::normal;
    t.text = "Time 00.00";
    labels.push_back(&t);
  }
  std::vector<UiDrawItem> items = b->engine.findSystem<UiSystem>()->drawList();
  static const char* kTexts[] = {"Time 12.34", "Time 56.78", "Time 90.12", "Score 3456"};
  for (const char* text : kTexts) {  // every glyph the frames need, rasterised here
    for (Text* t : labels) t->text = text;
    ui->draw(b->engine, items, kWidth, kHeight);
  }
  std::uint64_t rasterised = glyphs->glyphsRasterised();
  long long allocated = 0;
  int frame = 0;
  for (auto _ : state) {
    for (Text* t : labels) t->text = kTexts[frame % 4];
    ++frame;
    long long before = allocations.load();
    ui->draw(b->engine, items, kWidth, kHeight);
    allocated += allocations.load() - before;
    b->finish();
  }
  state.counters["allocsPerFrame"] =
      static_cast<double>(allocated) / static_cast<double>(state.iterations());
  state.counters["glyphsRasterisedInLoop"] =
      static_cast<double>(glyphs->glyphsRasterised() - rasterised);
  state.counters["drawCalls"] = ui->stats().drawCalls;
  b->engine.world().destroy(canvasObject);
  b->engine.frame(1.0 / 60);
}
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace curbside
