// Window, context, vsync, event routing and frame pacing.
#include "engine/platform/sdl/sdl_front_end.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace curbside {

// Builds the window, GL context, renderer and live input in that order, then ties them to the
// engine; the destructor cuts those ties before it frees anything. In the frame loop pumpEvents,
// render and present run in turn: events go to input_ first, and those it does not take reach
// windowEvent, which pauses, quits or resizes. refreshSize keeps one pixel size in step for the
// renderer, the pointer mapping and the engine's screen. When open fails it returns null with an
// error, and the half-built object frees what it had made.
std::unique_ptr<SdlFrontEnd> SdlFrontEnd::open(Engine& engine, const DesktopOptions& options,
                                               std::string& error) {
  std::unique_ptr<SdlFrontEnd> f(new SdlFrontEnd(engine));
  // SDL reads SDL_GAMECONTROLLERCONFIG itself when the controller part starts; nothing here
  // sets mappings, so the user's win.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display available (") + SDL_GetError() +
            "); run with --headless to play without a window";
    // sdlStarted_ is still false, so the destructor will not shut SDL down; this call does it for
    // whatever part had started.
    SDL_Quit();
    return nullptr;
  }
  f->sdlStarted_ = true;
  // Without a screen SDL falls back to drivers that draw nowhere; a player would see nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  std::string_view name = driver ? driver : "";
  // A user who names a driver in SDL_VIDEODRIVER, even dummy, gets it; with the variable unset or
  // empty, the same driver counts as having no display.
  if (!(asked && *asked) && (name == "offscreen" || name == "dummy" || name == "evdev")) {
    error = "no display available (SDL found only its \"" + std::string(name) +
            "\" video driver); run with --headless to play without a window";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::warning(std::string("game controllers are not available: ") + SDL_GetError());

#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // The GL attributes have to be set before SDL_CreateWindow, since the window's pixel format is
  // chosen from them.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  f->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!f->window_) {
    error = std::string("the window cannot be opened: ") + SDL_GetError();
    return nullptr;
  }
  f->context_ = SDL_GL_CreateContext(f->window_);
  if (!f->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // The browser paces frames itself: the loop runs on its animation frames.
  f->vsync_ = VsyncMode::on;
#else
  // An interval of -1 asks for adaptive sync, which a driver may refuse; then plain sync is tried.
  // If that fails too, vsync_ keeps its initial off and only the frame cap paces the loop.
  if (!options.vsync)
    SDL_GL_SetSwapInterval(0);
  else if (SDL_GL_SetSwapInterval(-1) == 0)
    f->vsync_ = VsyncMode::adaptive;
  else if (SDL_GL_SetSwapInterval(1) == 0)
    f->vsync_ = VsyncMode::on;
#endif
  f->maxFramesPerSecond_ = std::max(options.maxFramesPerSecond, 0);

  GlRendererOptions picture;
  picture.softShadows = options.softShadows;
  picture.shadowMapSize = options.shadowMapSize;
  picture.multisamples = options.multisamples;
  picture.smoothEdges = options.smoothEdges;
  picture.shadowDistance = options.shadowDistance;
  f->renderer_ = GlRenderer::create(error, picture);
  if (!f->renderer_) {
    error = "the renderer cannot start: " + error;
    return nullptr;
  }
  f->renderer_->setRenderScale(options.renderScale);

  Input& input = installInput(engine);
  auto source = std::make_unique<SdlInput>(options.deadZone);
  // The raw pointer is taken before ownership moves to the input layer. refreshSize uses input_
  // without a check, so it can run only after this.
  f->input_ = source.get();
  input.setSource(std::move(source));
  input.setMouseAsTouch(true);
  f->refreshSize();
  if (auto* ui = engine.findSystem<UiSystem>()) ui->setTextMeasure(f->renderer_->textMeasure());
  if (auto* app = engine.findSystem<ApplicationService>()) {
    SdlInput* pads = f->input_;
    // The handler holds raw pointers to the input source and the service, so the destructor clears
    // it before replacing the source. The strength is read at call time, which works because
    // vibrate stores it first. The rumble lasts 250 milliseconds.
    app->vibrationHandler = [pads, app] { pads->rumble(app->vibrationStrength(), 250); };
  }
  f->nextPresent_ = std::chrono::steady_clock::now();
  return f;
}

SdlFrontEnd::~SdlFrontEnd() {
  // The engine outlives the window: take back everything that points into it.
  if (auto* app = engine_.findSystem<ApplicationService>()) app->vibrationHandler = nullptr;
  if (auto* ui = engine_.findSystem<UiSystem>()) ui->setTextMeasure({});
  // input_ is null when open failed before the input stage, and then the engine's own source is
  // left alone. The swap comes ahead of SDL_Quit because SdlInput's destructor closes its
  // controllers through SDL.
  if (input_) {
    Input& input = installInput(engine_);
    input.setSource(std::make_unique<ScriptedInputSource>());
    input.setMouseAsTouch(false);
  }
  renderer_.reset();  // its GL objects go while the context is current
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

void SdlFrontEnd::refreshSize() {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  // On a high-density screen this differs from the window size, for example 2560x1440 pixels for a
  // 1280x720 window. Input needs both to scale pointer positions; rendering and the screen size
  // use pixels.
  SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
  pixelWidth_ = std::max(pixelWidth_, 1);
  pixelHeight_ = std::max(pixelHeight_, 1);
  input_->setWindowSize(w, h, pixelWidth_, pixelHeight_);
  installInput(engine_).setScreenSize(pixelWidth_, pixelHeight_);
}

void SdlFrontEnd::windowEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    engine_.requestQuit();
    return;
  }
  // F11 gets here because SdlInput::dispatch holds it back from the key handling. Repeats are
  // skipped so that holding the key switches once.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      Log::warning(std::string("full screen could not be switched: ") + SDL_GetError());
    refreshSize();
    return;
  }
  if (e.type != SDL_WINDOWEVENT) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      engine_.setPaused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      engine_.setPaused(false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      engine_.requestQuit();
      break;
    // SDL sends this for size changes made by the program as well as by the user, unlike
    // SDL_WINDOWEVENT_RESIZED.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      refreshSize();
      break;
    default:
      break;
  }
}

void SdlFrontEnd::pumpEvents() {
  input_->pumpEvents([this](const SDL_Event& e) { windowEvent(e); });
}

void SdlFrontEnd::waitEvents(int milliseconds) {
  SDL_Event e;
  // The event that ended the wait has already left the queue, so it must be dispatched here or it
  // would be lost; pumpEvents then reads the rest.
  if (SDL_WaitEventTimeout(&e, milliseconds))
    input_->dispatch(e, [this](const SDL_Event& other) { windowEvent(other); });
  pumpEvents();
}

void SdlFrontEnd::render() {
  // Bodies are drawn between their last two physics states; the layer may come and go.
  PhysicsWorld* physics = engine_.findSystem<PhysicsWorld>();
  // The override captures the physics pointer, so it is replaced when the layer found differs from
  // the last one. With no layer an empty override is set, which drops the old pointer.
  if (physics != posedBy_) {
    posedBy_ = physics;
    PoseOverride override;
    if (physics)
      override = [physics](const Transform& t, Vector3& position, Quaternion& rotation) {
        return physics->interpolatedPose(t, position, rotation);
      };
    renderer_->setPoseOverride(std::move(override));
  }
  renderer_->render(engine_, pixelWidth_, pixelHeight_);
}

void SdlFrontEnd::present() {
  SDL_GL_SwapWindow(window_);
  if (maxFramesPerSecond_ <= 0) return;
  using Clock = std::chrono::steady_clock;
  const auto budget = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / maxFramesPerSecond_));
  // Deadlines follow one another, so a sleep that overshoots is made up by the next one; a
  // frame that ran long starts the count again instead of hurrying the ones after it.
  nextPresent_ += budget;
  // With a cap of 100 the budget is 10 ms. If the deadline was 30 ms and the sleep woke at 31, the
  // next deadline is still 40. If that frame only gets here at 45, the deadline moves to 45 and
  // the following one is 55.
  const auto now = Clock::now();
  if (nextPresent_ <= now)
    nextPresent_ = now;
  else
    std::this_thread::sleep_until(nextPresent_);
}

}  // namespace curbside
