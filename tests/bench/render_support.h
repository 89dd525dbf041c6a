// What the renderer benchmarks share: the calling thread's CPU clock, and renderers made on
// demand for each number of parts a camera pass may be handed to the driver in.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "engine/render/gl/gl_renderer.h"

namespace curbside::bench {

// CPU time of the calling thread: what the game's own thread spends, llvmpipe's setup included.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class RenderersByPassParts {
 public:
  // Null, with error() saying why, when the renderer cannot be made.
  GlRenderer* with(int passParts) {
    auto& r = renderers_[passParts];
    if (!r) {
      GlRendererOptions options;
      options.passParts = passParts;
      r = GlRenderer::create(error_, options);
    }
    return r.get();
  }
  const std::string& error() const { return error_; }

 private:
  std::map<int, std::unique_ptr<GlRenderer>> renderers_;
  std::string error_;
};

}  // namespace curbside::bench
