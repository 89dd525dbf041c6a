// A linked shader program and its uniform locations, looked up once by name.
#pragma once

#include <optional>
#include <string>

#include "engine/render/gl/gl_handles.h"

namespace curbside::gl {

class Program {
 public:
  // Compiles and links; nothing, with error naming the program and the driver's log, on failure.
  static std::optional<Program> build(const char* name, const char* vertexSource,
                                      const char* fragmentSource, std::string& error);

  GLuint get() const { return program_.get(); }
  void use() const { glUseProgram(program_.get()); }
  // -1 for a uniform the compiler removed; setting it is then a harmless no-op.
  GLint uniform(const char* name) const { return glGetUniformLocation(program_.get(), name); }

 private:
  ProgramName program_;
};

}  // namespace curbside::gl
