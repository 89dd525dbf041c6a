// The browser's frame loop: one engine frame per animation frame, control back to the page in
// between; the canvas follows the page's size and pixel ratio through SDL's resize events.
#include "engine/platform/web/browser_loop.h"

#include <emscripten/emscripten.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_front_end.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

struct BrowserLoop {
  Engine* engine = nullptr;
  std::unique_ptr<SdlFrontEnd> window;
  std::function<bool()> beforeFrame;
  FrameObserver afterFrame;
  long long frames = -1;
  long long ran = 0;
  bool automated = false;
  double last = 0;
};

// Ends the loop; the page learns it through its hook, the engine saves on shutdown.
void stop(BrowserLoop& loop) {
  emscripten_cancel_main_loop();
  loop.engine->shutdown();
  Log::info("curbside: ran " + std::to_string(loop.engine->clock().frameCount()) +
            " frames in scene \"" + loop.engine->scenes().currentName() + "\"");
  EM_ASM({
    Module.gameEnded = true;
    if (Module.onGameEnded) Module.onGameEnded();
  });
}

void step(void* data) {
  BrowserLoop& loop = *static_cast<BrowserLoop*>(data);
  Engine& engine = *loop.engine;
  loop.window->pumpEvents();
  if (engine.quitRequested() || (loop.frames >= 0 && loop.ran >= loop.frames)) {
    stop(loop);
    return;
  }
  const double now = emscripten_get_now();
  // A hidden tab gets no animation frames; the time away does not count as one long frame.
  double seconds = loop.last > 0 ? (now - loop.last) / 1000.0 : 1.0 / 60.0;
  loop.last = now;
  if (engine.paused() && !loop.automated) return;
  if (loop.beforeFrame && !loop.beforeFrame()) {
    stop(loop);
    return;
  }
  engine.frame(std::min(seconds, 0.25));
  loop.window->render();
  loop.window->present();
  ++loop.ran;
  if (loop.afterFrame) loop.afterFrame(emscripten_get_now() - now);
}

}  // namespace

bool startBrowserLoop(Engine& engine, const DesktopOptions& options,
                      std::function<bool()> beforeFrame, FrameObserver afterFrame,
                      std::string& error) {
  auto loop = std::make_unique<BrowserLoop>();
  loop->engine = &engine;
  loop->window = SdlFrontEnd::open(engine, options, error);
  if (!loop->window) return false;
  loop->beforeFrame = std::move(beforeFrame);
  loop->afterFrame = std::move(afterFrame);
  loop->frames = options.frames;
  loop->automated = options.frames >= 0 || loop->beforeFrame;
  // The loop lives as long as the page: the browser calls it after this returns.
  BrowserLoop* running = loop.release();
  emscripten_set_main_loop_arg(step, running, 0, false);
  return true;
}

}  // namespace curbside
