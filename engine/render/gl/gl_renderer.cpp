// Frame assembly: the scene (at the render scale), then the UI, and reading the result back.
#include "engine/render/gl/gl_renderer.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace curbside {

// Assembles frames and reads them back. create checks the context and builds the parts; render
// draws the cameras straight into the window or through an offscreen target, then the UI on top;
// readPixels returns that picture with its top row first, as savePng expects it. Offscreen targets
// are made when first needed and made again when their size changes.
Color RgbaImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  return Color::fromBytes(p[0], p[1], p[2], p[3]);
}

// Checks the buffer against the size first, because libpng reads height rows of width * 4 bytes
// without knowing where the vector ends.
bool savePng(const RgbaImage& image, const std::filesystem::path& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "screenshot " + path.string() + ": there is no picture to save";
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&png, path.string().c_str(), 0, image.pixels.data(),
                                          image.width * 4, nullptr) != 0;
  if (!ok) error = "screenshot " + path.string() + " cannot be written: " + png.message;
  png_image_free(&png);
  return ok;
}

std::unique_ptr<GlRenderer> GlRenderer::create(std::string& error,
                                               const GlRendererOptions& options) {
#ifndef __EMSCRIPTEN__
  // epoxy gives the version as major * 10 + minor, so 3.3 is 33 and 31 is printed as 3.1. OpenGL
  // ES numbers its versions separately, hence the desktop test.
  if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
    error = "the OpenGL context is version " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10) + "; the renderer needs desktop OpenGL 3.3";
    return nullptr;
  }
#endif
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  // The cache comes first because the scene and UI renderers are built on it, and the UI on the
  // glyphs too. The members are declared in the same order, so the users are destroyed before what
  // they refer to.
  r->cache_ = std::make_unique<gl::GpuCache>();
  r->glyphs_ = gl::GlyphCache::create(options.fonts, error);
  if (!r->glyphs_) return nullptr;
  r->scene_ = gl::SceneRenderer::create(*r->cache_, error);
  if (!r->scene_) return nullptr;
  r->scene_->shadowMapSize = options.shadowMapSize;
  r->scene_->shadowDistance = options.shadowDistance;
  r->scene_->passParts = options.passParts;
  r->scene_->softShadows = options.softShadows;
  if (options.multisamples > 0) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A request for 8 where the context offers 4 gives 4. A single sample smooths nothing, so it
    // counts as none and spares the extra target.
    r->samples_ = std::clamp(options.multisamples, 0, static_cast<int>(most));
    if (r->samples_ == 1) r->samples_ = 0;
  }
  // Tests the count actually granted, so asking for one sample together with smoothEdges still
  // gets the smoothing pass.
  if (options.smoothEdges && r->samples_ == 0) {
    r->smoothing_ = gl::EdgeSmoothing::create(error);
    if (!r->smoothing_) return nullptr;
  }
  r->ui_ = gl::UiRenderer::create(*r->cache_, *r->glyphs_, error);
  if (!r->ui_) return nullptr;
  return r;
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::setRenderScale(float scale) {
  // clamp would let NaN through, since its comparisons with NaN are false.
  renderScale_ = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.25f, 2.0f);
}

void GlRenderer::setPoseOverride(PoseOverride override) {
  scene_->poseOverride = std::move(override);
}

// Assigning the new names deletes the old objects. Ends with the window's framebuffer bound, so
// render must bind its target after this call.
void GlRenderer::ensureSceneTarget(int width, int height) {
  if (sceneTarget_ && width == targetWidth_ && height == targetHeight_) return;
  sceneTarget_ = gl::makeFramebuffer();
  sceneColor_ = gl::makeTexture();
  sceneDepth_ = gl::makeRenderbuffer();
  glBindTexture(GL_TEXTURE_2D, sceneColor_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete. Clamping keeps samples at the border from wrapping to the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_.get());
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_.get(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                            sceneDepth_.get());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  targetWidth_ = width;
  targetHeight_ = height;
}

// Colour and depth must have the same sample count or the framebuffer is incomplete. Renderbuffers
// are enough, as this picture is only drawn to and blitted from.
void GlRenderer::ensureMultisampleTarget(int width, int height) {
  if (multisampleTarget_ && width == multisampleWidth_ && height == multisampleHeight_) return;
  multisampleTarget_ = gl::makeFramebuffer();
  multisampleColor_ = gl::makeRenderbuffer();
  multisampleDepth_ = gl::makeRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, multisampleColor_.get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, multisampleDepth_.get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, multisampleTarget_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            multisampleColor_.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                            multisampleDepth_.get());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  multisampleWidth_ = width;
  multisampleHeight_ = height;
}

void GlRenderer::render(Engine& engine, int width, int height) {
  // A window of no size counts as one pixel, which keeps targets valid and sizes fit to divide by.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  cache_->beginFrame();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const bool scaled = std::fabs(renderScale_ - 1.0f) >= 1e-3f;
  // With nothing to scale, resolve or smooth, the scene goes straight to the window and no copy is
  // made.
  if (!scaled && samples_ == 0 && !smoothing_) {
    scene_->render(engine, width_, height_);
  } else {
    // Width 1281 at scale 0.75 is 960.75, so 961; tiny windows keep at least one pixel.
    int w = scaled ? std::max(1, static_cast<int>(std::lround(width_ * renderScale_))) : width_;
    int h = scaled ? std::max(1, static_cast<int>(std::lround(height_ * renderScale_))) : height_;
    ensureSceneTarget(w, h);
    if (samples_ > 0) {
      // Resolved into the plain target first: a multisampled blit needs the same format on
      // both sides, which the window's own buffer need not have.
      ensureMultisampleTarget(w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, multisampleTarget_.get());
      scene_->render(engine, w, h);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampleTarget_.get());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneTarget_.get());
      // Resolving samples requires both rectangles to be the same size, so any stretching waits
      // for the step to the window.
      glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_.get());
      scene_->render(engine, w, h);
    }
    if (smoothing_) {
      // The smoothing pass reads the picture and writes the window: it takes the blit's place.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width_, height_);
      // Takes the picture's size, not the window's, so texel steps fit the texture; the viewport
      // does the stretching.
      smoothing_->draw(sceneColor_.get(), w, h);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.get());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // Filtering is only needed when the size changes; at equal size nearest copies pixels
      // exactly.
      glBlitFramebuffer(0, 0, w, h, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                        scaled ? GL_LINEAR : GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Drawn after the stretch and at window size, so the render scale does not blur text. Without a
  // UiSystem the list is empty.
  UiSystem* ui = engine.findSystem<UiSystem>();
  ui_->draw(engine, ui ? ui->drawList() : noItems_, width_, height_);
}

// Uses the size of the last render call; before the first one the image is 0 by 0.
RgbaImage GlRenderer::readPixels() const {
  RgbaImage image;
  image.width = width_;
  image.height = height_;
  image.pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows without padding, as the row arithmetic below assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> bottomUp(image.pixels.size());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  // OpenGL delivers the bottom row first: with height 3, image row 0 comes from row 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * row,
                bottomUp.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row);
  return image;
}

// The returned function holds a plain pointer to the glyph cache and does not keep it alive.
TextMeasure GlRenderer::textMeasure() {
  gl::GlyphCache* glyphs = glyphs_.get();
  return [glyphs](std::string_view text, int size, FontStyle style) {
    return glyphs->measure(text, size, style);
  };
}

// Gathered from the parts on each call; the renderer keeps no counters of its own.
RenderStats GlRenderer::stats() const {
  RenderStats s;
  s.scene = scene_->stats();
  s.ui = ui_->stats();
  s.meshUploads = cache_->meshUploads();
  s.textureUploads = cache_->textureUploads();
  s.glyphsRasterised = glyphs_->glyphsRasterised();
  return s;
}

}  // namespace curbside
