// UiRenderer: draws the UI system's draw list over the 3D picture, back to front: images and
// sprites (with fill amounts and aspect), and texts from the glyph cache. Consecutive items
// with the same texture and clip share one draw call.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/glyph_cache.h"
#include "engine/render/gl/gpu_cache.h"
#include "engine/render/gl/ui_geometry.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_system.h"

namespace curbside::gl {

struct UiStats {
  int items = 0;
  int drawCalls = 0;
  int triangles = 0;
};

class UiRenderer {
 public:
  static std::unique_ptr<UiRenderer> create(GpuCache& cache, GlyphCache& glyphs,
                                            std::string& error);

  // Draws over the bound framebuffer of width x height pixels; sprites are looked up by name
  // in the engine's assets (a name that does not load is reported once and drawn plain).
  void draw(Engine& engine, const std::vector<UiDrawItem>& items, int width, int height);
  const UiStats& stats() const { return stats_; }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  UiRenderer(GpuCache& cache, GlyphCache& glyphs, Program program);
  const Sprite* sprite(Engine& engine, const std::string& name);
  void drawImage(Engine& engine, const UiDrawItem& item);
  void drawText(const UiDrawItem& item);
  // Starts a run with this texture and clip, flushing the previous one if they differ.
  void use(GLuint texture, const UiDrawItem& item);
  void flush();

  GpuCache& cache_;
  GlyphCache& glyphs_;
  Program program_;
  GLint screenUniform_ = -1;
  VertexArray vao_;
  Buffer buffer_;

  std::vector<Vertex> vertices_;
  std::vector<UiPoint> points_;
  std::vector<GlyphQuad> quads_;
  GLuint texture_ = 0;
  bool clipped_ = false;
  Rect clip_;
  int height_ = 0, width_ = 0;

  std::unordered_map<std::string, Ref<Sprite>> sprites_;
  std::unordered_set<std::string> missing_;
  UiStats stats_;
};

}  // namespace curbside::gl
