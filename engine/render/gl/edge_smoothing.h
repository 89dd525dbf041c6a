// EdgeSmoothing: a pass over a finished picture that finds edges by their contrast in brightness
// and blends across them, so edges look anti-aliased without multisampling (a software
// rasteriser pays for every sample of every pixel; this pass pays once a pixel).
#pragma once

#include <memory>
#include <string>

#include "engine/render/gl/gl_program.h"

namespace curbside::gl {

class EdgeSmoothing {
 public:
  // Nothing, with error, when the program cannot be built.
  static std::unique_ptr<EdgeSmoothing> create(std::string& error);

  // Draws `picture` (a texture of width x height texels) over the bound framebuffer's viewport,
  // smoothed. Leaves depth test, blending and culling off.
  void draw(GLuint picture, int width, int height);

 private:
  EdgeSmoothing(Program program);
  Program program_;
  GLint texel_ = -1, size_ = -1;
  VertexArray emptyVao_;
};

}  // namespace curbside::gl
