// Owning wrappers for OpenGL object names, so every buffer, texture and program is deleted once,
// with the context that made it still current.
#pragma once

#include <utility>

#include "engine/render/gl/gl_api.h"

namespace curbside::gl {

// Owns one OpenGL name and deletes it through the function given as template argument, which also
// makes a buffer and a texture different types although both are a GLuint. Ownership moves and is
// never copied, and 0 stands for holding nothing. The make functions generate a name and hand it
// straight to an owner.
template <void (*Delete)(GLuint)>
class Name {
 public:
  Name() = default;
  explicit Name(GLuint name) : name_(name) {}
  // The source is left with 0, so its destructor deletes nothing.
  Name(Name&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  Name& operator=(Name&& other) noexcept {
    // Without this check a self-move would delete the name it is meant to keep.
    if (this != &other) {
      reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }
  Name(const Name&) = delete;
  Name& operator=(const Name&) = delete;
  ~Name() { reset(); }

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  void reset() {
    // Zeroing the name afterwards makes a second reset do nothing.
    if (name_) Delete(name_);
    name_ = 0;
  }

 private:
  GLuint name_ = 0;
};

inline void deleteBuffer(GLuint n) {
  glDeleteBuffers(1, &n);
}
inline void deleteVertexArray(GLuint n) {
  glDeleteVertexArrays(1, &n);
}
inline void deleteTexture(GLuint n) {
  glDeleteTextures(1, &n);
}
inline void deleteFramebuffer(GLuint n) {
  glDeleteFramebuffers(1, &n);
}
inline void deleteRenderbuffer(GLuint n) {
  glDeleteRenderbuffers(1, &n);
}
// Wrapped although it already takes a single name: under libepoxy the OpenGL functions are pointer
// variables, which cannot be template arguments.
inline void deleteProgram(GLuint n) {
  glDeleteProgram(n);
}

using Buffer = Name<deleteBuffer>;
using VertexArray = Name<deleteVertexArray>;
using TextureName = Name<deleteTexture>;
using Framebuffer = Name<deleteFramebuffer>;
using Renderbuffer = Name<deleteRenderbuffer>;
using ProgramName = Name<deleteProgram>;

inline Buffer makeBuffer() {
  GLuint n = 0;
  glGenBuffers(1, &n);
  return Buffer(n);
}
inline VertexArray makeVertexArray() {
  GLuint n = 0;
  glGenVertexArrays(1, &n);
  return VertexArray(n);
}
inline TextureName makeTexture() {
  GLuint n = 0;
  glGenTextures(1, &n);
  return TextureName(n);
}
inline Framebuffer makeFramebuffer() {
  GLuint n = 0;
  glGenFramebuffers(1, &n);
  return Framebuffer(n);
}
inline Renderbuffer makeRenderbuffer() {
  GLuint n = 0;
  glGenRenderbuffers(1, &n);
  return Renderbuffer(n);
}

}  // namespace curbside::gl
