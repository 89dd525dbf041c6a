// Frames of a real course as the player sees it, at 1280 x 720 on Mesa's software rasteriser
// under a private Xvfb: the game's frame, the 3D passes and the HUD, with the renderer handing
// its passes over in parts (its default) and whole. A guard for tuning done on the synthetic
// scene of render_bench: a course has few, large things and is bound by the rasteriser. Each
// frame is timed at the high picture quality (edges smoothed, soft shadows, the whole scenery)
// and the low one, beside a frame that only clears the window and shows it.
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/gl/gl_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_system.h"
#include "tests/bench/level_attempt.h"
#include "tests/bench/render_support.h"
#include "tests/engine/render_gl/gl_window.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

constexpr int kLow = 0, kHigh = 1;
// How edges are smoothed: not at all, by the pass over the picture, or by four samples a pixel.
constexpr int kNoSmoothing = 0, kSmoothingPass = 1, kFourSamples = 4;

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One window and attempt for the whole run; a renderer for each quality and way of handing
// passes over.
struct Bench {
  Bench() : window(kWidth, kHeight), attempt("curbside-level-render-bench") {
    if (!window.ok()) return;
    SDL_GL_SetSwapInterval(0);
    if (GlRenderer* r = with(kHigh, 4, kSmoothingPass))
      attempt.engine().findSystem<UiSystem>()->setTextMeasure(r->textMeasure());
  }
  ~Bench() {
    if (auto* ui = attempt.engine().findSystem<UiSystem>()) ui->setTextMeasure({});
  }
  // The settings the game's --quality gives the window (app/main.cpp).
  GlRenderer* with(int quality, int passParts, int edges) {
    auto& r = renderers[{quality, passParts, edges}];
    if (!r) {
      GlRendererOptions options;
      options.passParts = passParts;
      options.multisamples = edges == kFourSamples ? 4 : 0;
      options.smoothEdges = edges == kSmoothingPass;
      options.softShadows = quality == kHigh;
      options.shadowMapSize = quality == kHigh ? 2048 : 1024;
      options.shadowDistance = quality == kHigh ? 30 : 40;
      r = GlRenderer::create(error, options);
    }
    return r.get();
  }
  // Low quality leaves out the farther scenery, as a course built at low quality does.
  void showFarScenery(bool on) {
    if (GameObject* far = attempt.engine().world().find("Far")) far->setActive(on);
  }
  testing::GlWindow window;
  bench::Attempt attempt;
  std::map<std::tuple<int, int, int>, std::unique_ptr<GlRenderer>> renderers;
  std::string error;
  std::int64_t frame = 0;
};

Bench* bench() {
  if (!testing::XvfbDisplay::shared().ok()) return nullptr;
  static Bench b;
  return &b;
}

// Arguments: the picture quality (0 low, 1 high), the parts each pass is handed to the driver
// in at most, and how edges are smoothed (0 not, 1 by the pass over the picture as the game's
// high quality does, 4 by four samples a pixel). allThreadsMs is the CPU time of every thread,
// the rasteriser's included, a frame: the work, which a busy machine's scheduling hides less.
void BM_LevelFrame(benchmark::State& state) {
  Bench* b = bench();
  if (!b || !b->window.ok()) return state.SkipWithError("no display or window");
  const int quality = static_cast<int>(state.range(0));
  GlRenderer* renderer =
      b->with(quality, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  if (!renderer) return state.SkipWithError(b->error.c_str());
  b->showFarScenery(quality == kHigh);
  Engine& engine = b->attempt.engine();
  int shadowRedraws = 0;
  auto frame = [&] {
    b->attempt.drive(b->frame++);
    engine.frame(bench::kFrame);
    renderer->render(engine, kWidth, kHeight);
    b->window.swap();
    glFinish();
    if (!renderer->stats().scene.shadowMapReused) ++shadowRedraws;
  };
  for (int i = 0; i < 4; ++i) frame();  // settles the uploads and shader variants
  shadowRedraws = 0;
  const double mainBefore = bench::threadSeconds(), allBefore = processSeconds();
  for (auto _ : state) frame();
  state.counters["shadowRedrawShare"] =
      static_cast<double>(shadowRedraws) / static_cast<double>(state.iterations());
  state.counters["mainThreadMs"] =
      (bench::threadSeconds() - mainBefore) * 1e3 / static_cast<double>(state.iterations());
  state.counters["allThreadsMs"] =
      (processSeconds() - allBefore) * 1e3 / static_cast<double>(state.iterations());
  RenderStats s = renderer->stats();
  state.counters["drawCalls"] = s.scene.drawCalls;
  state.counters["instances"] = s.scene.instances;
  state.SetLabel("level " + std::to_string(b->attempt.level()) +
                 (quality == kHigh ? ", high quality" : ", low quality"));
  b->showFarScenery(true);
}
BENCHMARK(BM_LevelFrame)
    ->Args({kHigh, 4, kSmoothingPass})  // the game's default
    ->Args({kHigh, 1, kSmoothingPass})
    ->Args({kHigh, 4, kNoSmoothing})  // what the smoothing costs
    ->Args({kHigh, 4, kFourSamples})  // and what multisampling would
    ->Args({kLow, 4, kNoSmoothing})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor under every frame above: clearing the window and showing it, nothing drawn.
void BM_ClearOnlyFrame(benchmark::State& state) {
  Bench* b = bench();
  if (!b || !b->window.ok()) return state.SkipWithError("no display or window");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.5f, 0.6f, 0.7f, 1);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    b->window.swap();
    glFinish();
  }
}
BENCHMARK(BM_ClearOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace curbside
