// An SDL window with an OpenGL 3.3 core context on the tests' private display.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace curbside::testing {

class GlWindow {
 public:
  GlWindow(int width, int height);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void swap() { SDL_GL_SwapWindow(window_); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
};

}  // namespace curbside::testing
