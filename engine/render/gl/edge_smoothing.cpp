// The edge-smoothing pass: one triangle over the viewport reading the picture it smooths.
#include "engine/render/gl/edge_smoothing.h"

#include "engine/render/gl/shaders.h"

namespace curbside::gl {

// Builds the smoothing program and draws it as one triangle. Everything that can fail happens
// here, so the constructor receives a linked program and looks its uniforms up once; draw then
// sets only what depends on the picture.
std::unique_ptr<EdgeSmoothing> EdgeSmoothing::create(std::string& error) {
  auto program = Program::build("edge smoothing", shaders::kEdgeSmoothingVertex,
                                shaders::kEdgeSmoothingFragment, error);
  if (!program) return nullptr;
  return std::unique_ptr<EdgeSmoothing>(new EdgeSmoothing(std::move(*program)));
}

EdgeSmoothing::EdgeSmoothing(Program program) : program_(std::move(program)) {
  texel_ = program_.uniform("uTexel");
  size_ = program_.uniform("uSize");
  program_.use();
  // glUniform acts on the program in use, hence use() first. The 0 matches GL_TEXTURE0 in draw.
  glUniform1i(program_.uniform("uPicture"), 0);
  emptyVao_ = makeVertexArray();
}

void EdgeSmoothing::draw(GLuint picture, int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  program_.use();
  glUniform2f(texel_, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  glUniform2f(size_, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture);
  // The core profile draws nothing without a bound vertex array, even when no vertex buffers are
  // read.
  glBindVertexArray(emptyVao_.get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // The mask also governs glClear, so left off it would stop later depth clears.
  glDepthMask(GL_TRUE);
}

}  // namespace curbside::gl
