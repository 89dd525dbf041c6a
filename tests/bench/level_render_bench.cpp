// Frames of a real course as the player sees it, at 1280 x 720 on Mesa's software rasteriser
// under a private Xvfb: the game's frame, the 3D passes and the HUD, with the renderer handing
// its passes over in parts (its default) and whole. A guard for tuning done on the synthetic
// scene of render_bench: a course has few, large things and is bound by the rasteriser.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/gl/gl_renderer.h"
#include "engine/ui/ui_system.h"
#include "tests/bench/level_attempt.h"
#include "tests/bench/render_support.h"
#include "tests/engine/render_gl/gl_window.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// One window and attempt for the whole run; a renderer for each way of handing passes over.
struct Bench {
  Bench() : window(kWidth, kHeight), attempt("curbside-level-render-bench") {
    if (!window.ok()) return;
    SDL_GL_SetSwapInterval(0);
    if (GlRenderer* r = byPassParts.with(4))
      attempt.engine().findSystem<UiSystem>()->setTextMeasure(r->textMeasure());
  }
  ~Bench() {
    if (auto* ui = attempt.engine().findSystem<UiSystem>()) ui->setTextMeasure({});
  }
  testing::GlWindow window;
  bench::Attempt attempt;
  bench::RenderersByPassParts byPassParts;
  std::int64_t frame = 0;
};

Bench* bench() {
  if (!testing::XvfbDisplay::shared().ok()) return nullptr;
  static Bench b;
  return &b;
}

// Argument: the parts each pass is handed to the driver in at most.
void BM_LevelFrame(benchmark::State& state) {
  Bench* b = bench();
  if (!b || !b->window.ok()) return state.SkipWithError("no display or window");
  GlRenderer* renderer = b->byPassParts.with(static_cast<int>(state.range(0)));
  if (!renderer) return state.SkipWithError(b->byPassParts.error().c_str());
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
  const double mainBefore = bench::threadSeconds();
  for (auto _ : state) frame();
  state.counters["shadowRedrawShare"] =
      static_cast<double>(shadowRedraws) / static_cast<double>(state.iterations());
  state.counters["mainThreadMs"] =
      (bench::threadSeconds() - mainBefore) * 1e3 / static_cast<double>(state.iterations());
  RenderStats s = renderer->stats();
  state.counters["drawCalls"] = s.scene.drawCalls;
  state.counters["instances"] = s.scene.instances;
  state.SetLabel("level " + std::to_string(b->attempt.level()));
}
BENCHMARK(BM_LevelFrame)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace curbside
