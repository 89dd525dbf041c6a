// GlRenderer: draws a frame of the running game with OpenGL 3.3 core: every active camera's
// view of the scene, then the UI canvases on top. Needs a current context (the front end
// makes it); everything it uploads lives in that context.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/gl/edge_smoothing.h"
#include "engine/render/gl/gl_math.h"
#include "engine/render/gl/glyph_cache.h"
#include "engine/render/gl/scene_renderer.h"
#include "engine/render/gl/ui_renderer.h"

namespace curbside {

class Engine;

// Pixels read back from the screen, rows from the top, four bytes (RGBA) each.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;

  // (0, 0) is the top-left pixel; outside the image reads as clear.
  Color pixel(int x, int y) const;
};

// Writes a PNG; false with error naming the file when it cannot.
bool savePng(const RgbaImage& image, const std::filesystem::path& path, std::string& error);

struct GlRendererOptions {
  gl::FontFiles fonts;
  int shadowMapSize = 1024;
  float shadowDistance = 60.0f;
  int passParts = 4;  // each camera pass goes to the driver in this many parts (1..16)
  bool softShadows = true;
  // The 3D picture is drawn with this many samples a pixel (as many as the context offers, up
  // to this) and resolved, so edges are smoothed; 0 draws one sample a pixel.
  int multisamples = 0;
  // Without multisampling, a pass over the finished 3D picture blends across the edges it
  // finds: smooth edges at a fraction of what samples cost a software rasteriser.
  bool smoothEdges = false;
};

struct RenderStats {
  gl::SceneStats scene;
  gl::UiStats ui;
  std::uint64_t meshUploads = 0, textureUploads = 0, glyphsRasterised = 0;
};

class GlRenderer {
 public:
  // Nothing, with error, when the current context is not OpenGL 3.3 core or better, or a shader
  // or font cannot be used.
  static std::unique_ptr<GlRenderer> create(std::string& error,
                                            const GlRendererOptions& options = {});
  ~GlRenderer();

  // Draws the engine's cameras and canvases into the window's framebuffer of that many pixels.
  void render(Engine& engine, int width, int height);

  // The 3D picture is drawn at this share of the window's pixels (0.25..2) and stretched to
  // it; the UI is always drawn at full resolution.
  void setRenderScale(float scale);
  float renderScale() const { return renderScale_; }
  // Where objects are drawn: their Transforms unless the override says otherwise.
  void setPoseOverride(PoseOverride override);

  // The window's framebuffer as last drawn (call before the buffers are swapped).
  RgbaImage readPixels() const;

  // Real font metrics for the UI layer: install with UiSystem::setTextMeasure. It refers to
  // this renderer, so clear it before the renderer goes.
  TextMeasure textMeasure();

  RenderStats stats() const;
  gl::GlyphCache& glyphs() { return *glyphs_; }

 private:
  GlRenderer() = default;
  void ensureSceneTarget(int width, int height);
  void ensureMultisampleTarget(int width, int height);

  std::unique_ptr<gl::GpuCache> cache_;
  std::unique_ptr<gl::GlyphCache> glyphs_;
  std::unique_ptr<gl::SceneRenderer> scene_;
  std::unique_ptr<gl::UiRenderer> ui_;
  std::vector<UiDrawItem> noItems_;
  float renderScale_ = 1.0f;
  int width_ = 0, height_ = 0;
  std::unique_ptr<gl::EdgeSmoothing> smoothing_;  // none when edges are not smoothed so
  gl::Framebuffer sceneTarget_;
  gl::TextureName sceneColor_;  // a texture, for the smoothing pass to read
  gl::Renderbuffer sceneDepth_;
  int targetWidth_ = 0, targetHeight_ = 0;
  int samples_ = 0;
  gl::Framebuffer multisampleTarget_;
  gl::Renderbuffer multisampleColor_, multisampleDepth_;
  int multisampleWidth_ = 0, multisampleHeight_ = 0;
};

}  // namespace curbside
