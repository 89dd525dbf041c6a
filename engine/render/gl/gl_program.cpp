// Shader compiling and linking with the driver's log in the error.
#include "engine/render/gl/gl_program.h"

#include <vector>

#include "engine/render/gl/shaders.h"

namespace curbside::gl {
namespace {

// Turns a vertex and a fragment source into a linked program, or into an error text holding the
// driver's log. Shaders are plain names that build has to delete on each path, while the program
// has an owner from the moment it is created.
std::string infoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed char, so the string ends properly even when the driver reports an empty
  // log.
  std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)));
  if (program)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  return std::string(text.data());
}

GLuint compile(GLenum stage, const char* source, const char* name, std::string& error) {
  GLuint shader = glCreateShader(stage);
  // OpenGL joins the two strings into one source, so both stages begin with the same preamble.
  const char* parts[2] = {shaders::kPreamble, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = std::string("shader \"") + name + "\" (" +
            (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            ") does not compile: " + infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::optional<Program> Program::build(const char* name, const char* vertexSource,
                                      const char* fragmentSource, std::string& error) {
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vertex) return std::nullopt;
  GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return std::nullopt;
  }
  Program p;
  p.program_ = ProgramName(glCreateProgram());
  glAttachShader(p.get(), vertex);
  glAttachShader(p.get(), fragment);
  glLinkProgram(p.get());
  // An attached shader is only marked here and goes away with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(p.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    error = std::string("shader \"") + name + "\" does not link: " + infoLog(p.get(), true);
    // The log had to be read first: returning destroys p, and the failed program with it.
    return std::nullopt;
  }
  return p;
}

}  // namespace curbside::gl
