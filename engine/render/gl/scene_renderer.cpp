// The frame's order of passes, the shadow map and the camera passes.
#include "engine/render/gl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/camera.h"
#include "engine/render/gl/shaders.h"

namespace curbside::gl {
namespace {

// From clip coordinates of the light's orthographic view to shadow map coordinates.
const glm::mat4 kShadowMapBias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);

}  // namespace

// Builds the scene program once per combination of the variant bits, in bit order, because the
// index in the vector is later the lookup key: textured with fog is 1 | 2 = 3. The first program
// that fails to build ends the whole creation with null, and error is there for Program::build to
// fill.
std::unique_ptr<SceneRenderer> SceneRenderer::create(GpuCache& cache, std::string& error) {
  std::vector<Program> scene;
  for (int variant = 0; variant < kSceneVariants; ++variant) {
    std::string defines;
    if (variant & kTexturedVariant) defines += "#define TEXTURED\n";
    if (variant & kFogVariant) defines += "#define FOG\n";
    auto program = Program::build("scene", (defines + shaders::kSceneVertex).c_str(),
                                  (defines + shaders::kSceneFragment).c_str(), error);
    if (!program) return nullptr;
    scene.push_back(std::move(*program));
  }
  auto shadow = Program::build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error);
  if (!shadow) return nullptr;
  auto sky = Program::build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error);
  if (!sky) return nullptr;
  return std::unique_ptr<SceneRenderer>(
      new SceneRenderer(cache, std::move(scene), std::move(*shadow), std::move(*sky)));
}

// The initialisers follow the field order of Uniforms, so a field added or moved there must be
// added or moved here too. A variant built without TEXTURED or FOG lacks some of these names;
// OpenGL reports -1 for such a name and ignores values set at that location.
SceneRenderer::Uniforms SceneRenderer::uniformsOf(const Program& p) {
  Uniforms u = {p.uniform("uUvTransform"),
                p.uniform("uTexture"),
                p.uniform("uShadowMap"),
                p.uniform("uColor"),
                p.uniform("uLit"),
                p.uniform("uShadows"),
                p.uniform("uLightDirection"),
                p.uniform("uLightColor"),
                p.uniform("uAmbient"),
                p.uniform("uFog"),
                p.uniform("uShadowTexel"),
                p.uniform("uShadowSoft")};
  // glUniform acts on the program in use, so it is selected first. The units are set once and stay
  // with the program: material textures go to unit 0, the shadow map to unit 1.
  p.use();
  glUniform1i(u.texture, 0);
  glUniform1i(u.shadowMap, 1);
  return u;
}

SceneRenderer::SceneRenderer(GpuCache& cache, std::vector<Program> scene, Program shadow,
                             Program sky)
    : cache_(cache), shadowProgram_(std::move(shadow)), skyProgram_(std::move(sky)) {
  for (Program& p : scene) {
    // The locations are read before the program is moved into variants_. Later code keeps pointers
    // into that vector, so it must not grow after construction.
    Uniforms u = uniformsOf(p);
    variants_.push_back({std::move(p), u});
  }
  skyInverse_ = skyProgram_.uniform("uInverseViewProjection");
  skyColor_ = skyProgram_.uniform("uSky");
  skyHorizon_ = skyProgram_.uniform("uHorizon");
  instanceBuffer_ = makeBuffer();
  emptyVao_ = makeVertexArray();
  shadowFramebuffer_ = makeFramebuffer();
}

// Works in a fixed order: collect finds the frame's scene, a viewer is chosen, orderItems sorts
// for that viewer, the shadow map is drawn, then the cameras. The viewer is the first camera with
// the main tag, otherwise the first in the list, and null only when there are no cameras.
void SceneRenderer::render(Engine& engine, int width, int height) {
  stats_ = {};
  collect(engine);
  const std::vector<const Camera*>& cameras = cameras_;
  stats_.cameras = static_cast<int>(cameras.size());
  const Camera* viewer = nullptr;
  for (const Camera* camera : cameras)
    if (!viewer && camera->compareTag(Camera::kMainCameraTag)) viewer = camera;
  if (!viewer && !cameras.empty()) viewer = cameras.front();
  orderItems(viewer);

  glEnable(GL_DEPTH_TEST);
  // The sky is drawn at depth 1, the same value the depth buffer is cleared to, so a strict
  // less-than test would reject every pixel of it.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // glClear leaves the depth buffer alone while the depth mask is off, so writing must be on
  // before the shadow map and the cameras clear theirs.
  glDepthMask(GL_TRUE);

  // Only renderShadowMap turns this on again. It needs a viewer, since the region the map covers
  // is fitted to that camera's view.
  shadowsOn_ = false;
  if (mainLight_ && mainLight_->shadows != LightShadows::none && viewer)
    renderShadowMap(viewer, width, height);

  glViewport(0, 0, width, height);
  if (cameras.empty()) {
    // Nothing looks at the scene: the screen shows the horizon colour, as between levels.
    glClearColor(environment_.horizonColor.r, environment_.horizonColor.g,
                 environment_.horizonColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // A camera whose pixels a later one clears over entirely is never seen (an orbit camera
  // left under the chase camera): skip it.
  cameraRects_.clear();
  for (const Camera* camera : cameras)
    cameraRects_.push_back(pixelRect(camera->viewport, width, height));
  // glClear ignores the viewport and obeys the scissor, so this is what keeps one camera's clear
  // out of another's part of the screen.
  glEnable(GL_SCISSOR_TEST);
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const PixelRect& r = cameraRects_[i];
    if (r.empty()) continue;
    bool hidden = false;
    // Only later cameras can hide this one. A sky camera counts as covering because its sky fills
    // each pixel its opaque objects leave free; a depthOnly camera keeps the colours beneath it.
    // The covering camera may itself be skipped, since whatever covers it covers this rectangle as
    // well.
    for (std::size_t j = i + 1; j < cameras.size() && !hidden; ++j)
      hidden = cameras[j]->clearFlags != CameraClear::depthOnly && cameraRects_[j].covers(r);
    if (hidden) continue;
    drawCamera(*cameras[i], r);
    ++stats_.camerasDrawn;
  }
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CW);
}

// Draws the casters' depth as the main light sees them, or keeps the map from before when it would
// come out the same. Either way it leaves shadowsOn_ set and lightViewProjection_ ready for the
// camera passes.
void SceneRenderer::renderShadowMap(const Camera* viewer, int width, int height) {
  // The caller's target need not be the default framebuffer, so its name is kept and bound again
  // after each switch to the shadow framebuffer.
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  int size = std::clamp(shadowMapSize, 256, 8192);
  if (shadowTextureSize_ != size) {
    shadowTexture_ = makeTexture();
    glBindTexture(GL_TEXTURE_2D, shadowTexture_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs a texture in compare mode. With linear filtering the sampler then
    // blends the results of the comparisons, not the depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_.get(),
                           0);
    const GLenum none = GL_NONE;  // glDrawBuffers: OpenGL ES has no glDrawBuffer
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowTextureSize_ = size;
    // The new texture has no depths yet. Clearing the flag forces a redraw below and keeps the old
    // region out of the fit.
    shadowValid_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  }

  const Rect& vp = viewer->viewport;
  // Each side is held to at least one pixel, so a viewport without height cannot cause a division
  // by zero. Half the width of a 1280 x 720 target gives 640 / 720, about 0.89.
  float aspect = std::max(1.0f, vp.width * width) / std::max(1.0f, vp.height * height);
  CameraView view = cameraView(*viewer, aspect, poseOverride);
  glm::mat4 world = worldMatrix(mainLight_->transform(), poseOverride);
  // The light's transform may carry scale, so the axes are brought back to unit length before a
  // rotation is made from them.
  glm::vec3 f = glm::normalize(glm::vec3(world[2])), u = glm::normalize(glm::vec3(world[1]));
  Quaternion rotation = Quaternion::lookRotation({f.x, f.y, f.z}, {u.x, u.y, u.z});
  shadowRegion_ = fitShadowRegion(rotation, view, viewer->fieldOfView, aspect, shadowDistance, size,
                                  shadowValid_ ? &shadowRegion_ : nullptr);
  lightViewProjection_ = shadowRegion_.matrix();

  // Set before the early return below, because a reused map is sampled just like a new one.
  shadowsOn_ = true;
  // Still casters keep last frame's map while the camera stays inside the region it covers.
  if (shadowValid_ && shadowMatrix_ == lightViewProjection_ && shadowCasters_ == casters_) {
    stats_.shadowMapReused = true;
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.get());
  shadowValid_ = true;
  shadowMatrix_ = lightViewProjection_;
  // Swapping keeps both vectors' storage. From here on casters_ holds the previous map's list, so
  // nothing later in the frame may take it for this frame's.
  shadowCasters_.swap(casters_);
  PassTransforms pass;
  pass.clip = lightViewProjection_;
  pass.shadowPass = true;
  prepare(Frustum::of(lightViewProjection_), pass);
  glViewport(0, 0, size, size);
  // Relies on the scissor test being off, as it is outside render's camera loop; a leftover
  // scissor would clear only part of the map.
  glClear(GL_DEPTH_BUFFER_BIT);
  // Storing the faces turned away from the light keeps lit surfaces from shadowing themselves
  // through small depth errors.
  glCullFace(GL_FRONT);
  upload();
  shadowProgram_.use();
  for (const Batch& batch : batches_) {
    bindInstances(batch);
    glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            batch.count);
    ++stats_.shadowDrawCalls;
  }
  glCullFace(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Rounds the edges, not the size, so viewports that share an edge meet without gap or overlap. At
// width 1281, a left half ends at 640.5, rounded to 641, and a right half starting at 0.5 begins
// at 641 too. Clamping cuts off what lies outside the target.
SceneRenderer::PixelRect SceneRenderer::pixelRect(const Rect& r, int width, int height) {
  auto at = [](float share, int size) {
    return std::clamp(static_cast<int>(std::lround(share * static_cast<float>(size))), 0, size);
  };
  return {at(r.x, width), at(r.y, height), at(r.x + r.width, width), at(r.y + r.height, height)};
}

// Needs a rectangle that is not empty, since the aspect divides by its height; render skips the
// empty ones. The steps run from clear to opaque batches, then sky, then transparent batches, and
// each relies on the depth left by those before.
void SceneRenderer::drawCamera(const Camera& camera, const PixelRect& rect) {
  const auto [x0, y0, x1, y1] = rect;
  glViewport(x0, y0, x1 - x0, y1 - y0);
  glScissor(x0, y0, x1 - x0, y1 - y0);
  float aspect = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
  CameraView view = cameraView(camera, aspect, poseOverride);

  glDepthMask(GL_TRUE);
  switch (camera.clearFlags) {
    case CameraClear::sky:  // drawn after the opaque objects, over what they left free
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::solidColor: {
      const Color& c = camera.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClear::depthOnly:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
  }

  const Frustum frustum = Frustum::of(view.viewProjection);
  PassTransforms pass;
  pass.clip = view.viewProjection;
  // Light clip coordinates from -1 to 1 become 0 to 1, as 0.5 * -1 + 0.5 = 0 and 0.5 * 1 + 0.5 =
  // 1.
  pass.shadow = kShadowMapBias * lightViewProjection_;
  // The view's third row is the camera's forward axis in world space.
  pass.forward = {view.view[0][2], view.view[1][2], view.view[2][2]};
  pass.eye = {view.position.x, view.position.y, view.position.z};
  prepare(frustum, pass);
  // The sort below may follow the upload because each batch carries the index of its first
  // instance; only the order of the draws changes, not the data.
  upload();
  // Small things first, large ones last, in one part or many: what stands on the ground hides
  // its pixels before the ground's are shaded (a course measured 30% faster so than with the
  // large things first to give the rasteriser's threads fill early).
  // Markings come after everything opaque, so they land on the ground already drawn.
  std::sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) {
    if (a.marking != b.marking) return b.marking;
    // std::sort does not keep equal elements in order, so batches of the same radius are told
    // apart by their first instance.
    if (a.radius == b.radius) return a.first < b.first;
    return a.radius < b.radius;
  });
  // At zero density the fog factor is exp(0) = 1, which leaves the colour unchanged, so the
  // cheaper variant without fog draws the same picture.
  const bool fogOn = environment_.fog && environment_.fogDensity > 0;
  passVariant_ = fogOn ? kFogVariant : 0;
  // Without a main light the light colour stays zero and lit materials show the ambient colour
  // alone.
  Vector3 direction = Vector3::down(), light = Vector3::zero();
  if (mainLight_) {
    direction = mainLight_->transform().forward().normalized();
    float k = mainLight_->intensity;
    light = {mainLight_->color.r * k, mainLight_->color.g * k, mainLight_->color.b * k};
  }
  // Both programs this pass may use, textured or not, get the pass's values once.
  for (int textured : {0, kTexturedVariant}) {
    const SceneVariant& v = variants_[passVariant_ | textured];
    const Uniforms& u = v.u;
    v.program.use();
    glUniform1i(u.shadows, shadowsOn_ ? 1 : 0);
    // The texture size is 0 until the first shadow map is made; the lower limit of 1 avoids
    // dividing by it.
    glUniform1f(u.shadowTexel, 1.0f / static_cast<float>(std::max(shadowTextureSize_, 1)));
    glUniform1i(u.shadowSoft, softShadows ? 1 : 0);
    glUniform3f(u.lightDirection, direction.x, direction.y, direction.z);
    glUniform3f(u.lightColor, light.x, light.y, light.z);
    const Color& a = environment_.ambientColor;
    glUniform3f(u.ambient, a.r, a.g, a.b);
    const Color& fog = environment_.fogColor;
    glUniform4f(u.fog, fog.r, fog.g, fog.b, environment_.fogDensity);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowsOn_ ? shadowTexture_.get() : 0);
  // bindMaterial binds its texture without choosing a unit, so unit 0 must be active again or it
  // would replace the shadow map.
  glActiveTexture(GL_TEXTURE0);

  drawBatches(view, false);
  if (camera.clearFlags == CameraClear::sky) drawSky(view);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that blending keeps an opaque target opaque: source alpha 0.5
  // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces are still tested against the opaque depth but write none, so they do not
  // cut away one another.
  glDepthMask(GL_FALSE);
  drawBatches(view, true);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void SceneRenderer::drawSky(const CameraView& view) {
  // At the far plane with the depth test on, so only pixels no object covered get shaded.
  glDepthMask(GL_FALSE);
  // Which winding counts as front depends on earlier draws; without culling the sky triangle shows
  // in either case.
  glDisable(GL_CULL_FACE);
  skyProgram_.use();
  // Directions only: the sky sits at infinity, so the camera's position does not matter.
  glm::mat4 rotationOnly = view.view;
  rotationOnly[3] = glm::vec4(0, 0, 0, 1);
  glm::mat4 inverse = glm::inverse(view.projection * rotationOnly);
  glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(inverse));
  const Color &sky = environment_.skyColor, &horizon = environment_.horizonColor;
  glUniform3f(skyColor_, sky.r, sky.g, sky.b);
  glUniform3f(skyHorizon_, horizon.r, horizon.g, horizon.b);
  glBindVertexArray(emptyVao_.get());
  // The vertex program makes the corners (-1, -1), (3, -1) and (-1, 3) from gl_VertexID, enough to
  // cover the viewport. No attributes are read, but a core profile still wants a vertex array
  // bound.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void SceneRenderer::bindMaterial(const Material& m) {
  const Texture* texture = m.mainTexture.get();
  const SceneVariant& v = variants_[passVariant_ | (texture ? kTexturedVariant : 0)];
  // Switches program only when the variant changes. The colour and lit values below are set every
  // time, since uniforms belong to a program and the previous material may have used the same one.
  if (&v != usedVariant_) {
    v.program.use();
    usedVariant_ = &v;
  }
  const Uniforms& u = v.u;
  glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform1i(u.lit, m.shader == ShaderKind::lit ? 1 : 0);
  if (texture) {
    glUniform4f(u.uvTransform, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                m.mainTextureOffset.y);
    glBindTexture(GL_TEXTURE_2D, cache_.texture(texture));
  }
  ++stats_.materialChanges;
}

std::int64_t SceneRenderer::indicesOf(const Batch& batch) {
  // Widened before multiplying: 50,000 instances of 60,000 indices make 3,000,000,000, more than a
  // 32-bit int holds.
  return std::int64_t{batch.count} * batch.mesh->indexCount;
}

std::int64_t SceneRenderer::indicesIn(bool transparent) const {
  std::int64_t total = 0;
  for (const Batch& batch : batches_)
    if (batch.transparent == transparent) total += indicesOf(batch);
  return total;
}

// One part for each full kIndicesPerPart, from 1 up to passParts, itself held to 1 to 16. With the
// defaults, 5,000 indices give 0, raised to 1; 30,000 give 2; 100,000 give 8, cut to 4.
int SceneRenderer::partsFor(std::int64_t total) const {
  // Each hand-over costs the rasteriser a pass over all its tiles: a small pass goes whole.
  const std::int64_t worth = total / kIndicesPerPart;
  return static_cast<int>(std::clamp<std::int64_t>(worth, 1, std::clamp(passParts, 1, 16)));
}

// Draws the batches of one kind in their present order, setting state only where it differs from
// the batch before. Starting with no bound material makes the first batch set everything.
void SceneRenderer::drawBatches(const CameraView& /*view*/, bool transparent) {
  const Material* bound = nullptr;
  usedVariant_ = nullptr;  // the sky's program may be in use
  const std::int64_t total = indicesIn(transparent);
  const int parts = partsFor(total);
  std::int64_t sent = 0;
  int part = 1;
  bool offset = false;
  for (const Batch& batch : batches_) {
    if (batch.transparent != transparent) continue;
    if (batch.marking != offset) {
      // Pulled a few depth steps towards the viewer: paint wins over the surface under it.
      offset = batch.marking;
      if (offset) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
    }
    if (batch.material != bound) {
      bound = batch.material;
      bindMaterial(*batch.material);
    }
    bindInstances(batch);
    glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            batch.count);
    ++stats_.drawCalls;
    stats_.instances += batch.count;
    sent += indicesOf(batch);
    // Compares sent / total with part / parts without dividing. For 30,000 indices in 2 parts the
    // flush comes after the batch that reaches 15,000. The last part gets no flush here, and a
    // batch that crosses several shares still causes just one.
    if (part < parts && sent * parts >= total * part) {
      glFlush();
      ++part;
      ++stats_.handOvers;
    }
  }
  // The pass may end on a marking; left on, the offset would also shift whatever is drawn next.
  if (offset) glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace curbside::gl
