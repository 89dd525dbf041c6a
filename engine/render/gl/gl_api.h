// The OpenGL the renderer is written against: desktop OpenGL 3.3 core through libepoxy, or in the
// browser WebGL 2 (OpenGL ES 3.0), whose functions emscripten links directly.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
