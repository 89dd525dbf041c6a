// The desktop frame loop: events, the caller's hook, a frame of real time, render, present.
#include "engine/platform/sdl/desktop.h"

#include <SDL2/SDL.h>

#include "engine/platform/sdl/sdl_front_end.h"
#include "engine/scene/engine.h"

namespace curbside {

DesktopResult runDesktop(Engine& engine, const DesktopOptions& options,
                         const std::function<bool()>& beforeFrame) {
  DesktopResult result;
  std::string error;
  std::unique_ptr<SdlFrontEnd> window = SdlFrontEnd::open(engine, options, error);
  if (!window) {
    result.ok = false;
    result.error = error;
    return result;
  }
  long long frames = options.frames;
  // With a script and no frame count, the screenshot is of the scene the script ended in.
  if (frames < 0 && !options.screenshot.empty() && !beforeFrame) frames = 1;
  bool saved = false;
  const bool automated = frames >= 0 || beforeFrame;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double seconds = 1.0 / 60.0;  // the first frame has no previous one to measure from

  while (!engine.quitRequested() && (frames < 0 || result.frames < frames)) {
    window->pumpEvents();
    if (engine.quitRequested()) break;
    if (engine.paused() && !automated) {
      // Out of focus: nothing moves until the player comes back.
      window->waitEvents(100);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    if (beforeFrame && !beforeFrame()) break;
    engine.frame(seconds);
    window->render();
    ++result.frames;
    if (result.frames == frames && !options.screenshot.empty()) {
      saved = true;
      if (!savePng(window->screenshot(), options.screenshot, error)) {
        result.ok = false;
        result.error = error;
        break;
      }
    }
    window->present();
    Uint64 now = SDL_GetPerformanceCounter();
    seconds = static_cast<double>(now - last) / frequency;
    last = now;
  }
  if (result.ok && !saved && !options.screenshot.empty() && result.frames > 0) {
    window->render();
    if (!savePng(window->screenshot(), options.screenshot, error)) {
      result.ok = false;
      result.error = error;
    }
  }
  return result;
}

std::filesystem::path desktopDataDir() {
  char* path = SDL_GetPrefPath("", "curbside");
  if (!path) return {};
  std::filesystem::path dir(path);
  SDL_free(path);
  return dir;
}

}  // namespace curbside
