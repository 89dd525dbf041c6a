// UI batching: images, fills and texts into runs of triangles.
#include "engine/render/gl/ui_renderer.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/gl/shaders.h"
#include "engine/scene/engine.h"

namespace curbside::gl {

// Turns a list of UI items into textured triangles and sends them to GL in as few draws as the
// item order allows. The draw method sets the blend state and walks the list; drawImage and
// drawText call use to select a texture and clip, then append vertices, and flush uploads and
// draws what has piled up. Pending vertices belong to the current texture and clip, so use has to
// come before the vertices it is meant for. Sprite lookups, found or failed, are remembered by
// name.
std::unique_ptr<UiRenderer> UiRenderer::create(GpuCache& cache, GlyphCache& glyphs,
                                               std::string& error) {
  auto program = Program::build("ui", shaders::kUiVertex, shaders::kUiFragment, error);
  if (!program) return nullptr;
  return std::unique_ptr<UiRenderer>(new UiRenderer(cache, glyphs, std::move(*program)));
}

UiRenderer::UiRenderer(GpuCache& cache, GlyphCache& glyphs, Program program)
    : cache_(cache), glyphs_(glyphs), program_(std::move(program)) {
  screenUniform_ = program_.uniform("uScreen");
  program_.use();
  // The sampler reads unit 0, the unit draw makes active. The value is stored in the program, so
  // setting it once is enough, but the program has to be in use first.
  glUniform1i(program_.uniform("uTexture"), 0);
  vao_ = makeVertexArray();
  buffer_ = makeBuffer();
  glBindVertexArray(vao_.get());
  // Each glVertexAttribPointer call records the buffer bound at that moment, so this bind has to
  // come first.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.get());
  // Offsets are counted in floats and must follow the field order of Vertex: position at 0,
  // texture coordinates at 2, colour at 4, which is byte 16.
  auto at = [](std::size_t floats) {
    return reinterpret_cast<const void*>(floats * sizeof(float));
  };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(2));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(4));
  glBindVertexArray(0);
}

void UiRenderer::draw(Engine& engine, const std::vector<UiDrawItem>& items, int width, int height) {
  stats_ = {};
  width_ = width;
  height_ = height;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  // Clockwise and counter-clockwise radial fills wind their triangles opposite ways, so culling
  // would drop one of them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  glUniform2f(screenUniform_, static_cast<float>(width), static_cast<float>(height));
  glBindVertexArray(vao_.get());
  glActiveTexture(GL_TEXTURE0);
  texture_ = 0;
  // Taken as the real GL state, so the scissor test must be off on entry; the end of draw leaves
  // it off.
  clipped_ = false;
  vertices_.clear();
  for (const UiDrawItem& item : items) {
    if (item.color.a <= 0) continue;
    if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
    ++stats_.items;
    if (item.text)
      drawText(item);
    else if (item.image)
      drawImage(engine, item);
  }
  // No later item flushes the last run, and it still needs its scissor, so this comes before the
  // state is reset.
  flush();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

const Sprite* UiRenderer::sprite(Engine& engine, const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = sprites_.find(name); it != sprites_.end() && it->second) return it->second.get();
  if (missing_.contains(name)) return nullptr;
  std::string why;
  Sprite* found = engine.assets().find<Sprite>(name, &why);
  if (!found) {
    // Names are not removed from this set, so a sprite that becomes available later stays plain
    // for this renderer.
    missing_.insert(name);
    Log::warning("UI sprite \"" + name + "\" is drawn plain: " + why);
    return nullptr;
  }
  sprites_[name] = Ref<Sprite>(found);
  return found;
}

void UiRenderer::drawImage(Engine& engine, const UiDrawItem& item) {
  const Image& image = *item.image;
  const Sprite* s = sprite(engine, image.sprite);
  const Texture* texture = s ? s->texture.get() : nullptr;
  Rect uv = s && texture ? s->uvRect() : Rect(0, 0, 1, 1);
  Rect rect = item.rect;
  // The height check avoids a division by zero. A 200 x 100 sprite in a 100 x 100 box is drawn 100
  // x 50, centred.
  if (image.preserveAspect && s && s->rect.height > 0)
    rect = fitAspect(rect, s->rect.width / s->rect.height);
  use(cache_.texture(texture), item);
  points_.clear();
  appendFill(rect, uv, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(),
             points_);
  const Color& c = item.color;
  for (const UiPoint& p : points_) vertices_.push_back({p.x, p.y, p.u, p.v, c.r, c.g, c.b, c.a});
}

void UiRenderer::drawText(const UiDrawItem& item) {
  const Text& text = *item.text;
  if (text.text.empty() || item.fontPixels <= 0) return;
  quads_.clear();
  glyphs_.layout(text.text, item.fontPixels, text.fontStyle, item.rect, text.alignment, quads_);
  const Color& c = item.color;
  for (const GlyphQuad& q : quads_) {
    // Glyphs may lie in different textures, so each quad selects its own; neighbours that agree
    // stay in one run.
    use(q.texture, item);
    vertices_.insert(vertices_.end(), {Vertex{q.x0, q.y0, q.u0, q.v0, c.r, c.g, c.b, c.a},
                                       Vertex{q.x1, q.y0, q.u1, q.v0, c.r, c.g, c.b, c.a},
                                       Vertex{q.x1, q.y1, q.u1, q.v1, c.r, c.g, c.b, c.a},
                                       Vertex{q.x0, q.y0, q.u0, q.v0, c.r, c.g, c.b, c.a},
                                       Vertex{q.x1, q.y1, q.u1, q.v1, c.r, c.g, c.b, c.a},
                                       Vertex{q.x0, q.y1, q.u0, q.v1, c.r, c.g, c.b, c.a}});
  }
}

void UiRenderer::use(GLuint texture, const UiDrawItem& item) {
  // Two unclipped items match whatever their clip rects hold.
  bool sameClip = item.clipped == clipped_ && (!item.clipped || item.clip == clip_);
  if (texture == texture_ && sameClip) return;
  // The waiting vertices need the old texture and scissor, so they are drawn before either
  // changes.
  flush();
  texture_ = texture;
  if (!sameClip) {
    clipped_ = item.clipped;
    clip_ = item.clip;
    if (clipped_) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so partly covered pixels are kept: 10.4 to 20.2 becomes 10 to 21, a width
      // of 11. The rect is passed on in GL's window pixels, with y counted from the bottom.
      auto x0 = static_cast<GLint>(std::floor(clip_.x)),
           y0 = static_cast<GLint>(std::floor(clip_.y));
      auto x1 = static_cast<GLint>(std::ceil(clip_.xMax())),
           y1 = static_cast<GLint>(std::ceil(clip_.yMax()));
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  }
}

void UiRenderer::flush() {
  if (vertices_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_.get());
  auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
  glBufferData(GL_ARRAY_BUFFER, bytes, vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<int>(vertices_.size() / 3);
  vertices_.clear();
}

}  // namespace curbside::gl
