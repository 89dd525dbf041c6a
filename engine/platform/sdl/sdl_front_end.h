// SdlFrontEnd: the game's window with its OpenGL 3.3 core context, the renderer living in it,
// and the live input feeding the engine's input layer. One at a time; closing it hands the
// engine back as it was (scripted input, estimated text sizes, no vibration handler).
#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/sdl_input.h"
#include "engine/render/gl/gl_renderer.h"

namespace curbside {

class PhysicsWorld;

enum class VsyncMode { adaptive, on, off };

class SdlFrontEnd {
 public:
  // Nothing, with a one-line error, when SDL has no display or the context cannot be made.
  static std::unique_ptr<SdlFrontEnd> open(Engine& engine, const DesktopOptions& options,
                                           std::string& error);
  ~SdlFrontEnd();
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  // Reads SDL's events: input to the input layer, focus changes pause and resume the engine,
  // closing the window asks the engine to quit.
  void pumpEvents();
  // Blocks up to the timeout for an event, then reads them all (an unfocused game idles here).
  void waitEvents(int milliseconds);
  // Draws the engine's frame into the back buffer.
  void render();
  // Shows the frame, then sleeps off what is left of the frame cap.
  void present();

  RgbaImage screenshot() const { return renderer_->readPixels(); }
  GlRenderer& renderer() { return *renderer_; }
  SdlInput& input() { return *input_; }
  VsyncMode vsync() const { return vsync_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }

 private:
  explicit SdlFrontEnd(Engine& engine) : engine_(engine) {}
  void windowEvent(const SDL_Event& e);
  void refreshSize();

  Engine& engine_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  SdlInput* input_ = nullptr;        // owned by the engine's input layer while open
  PhysicsWorld* posedBy_ = nullptr;  // whose interpolated poses the renderer draws
  VsyncMode vsync_ = VsyncMode::off;
  int maxFramesPerSecond_ = 0;
  std::chrono::steady_clock::time_point nextPresent_;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  bool sdlStarted_ = false;
};

}  // namespace curbside
