// What a frame draws: one walk over the scene for renderers, cameras, lights and settings, the
// items sorted into batches, and each pass's instance data in the layout the programs read.
#include <algorithm>
#include <tuple>
#include <typeinfo>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/camera.h"
#include "engine/render/gl/scene_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"

namespace curbside::gl {
namespace {

// Clip matrix 16, shadow rows 12, normal matrix 9, depth row 4: see addInstance.
constexpr int kFloatsPerInstance = 41;
constexpr GLsizei kInstanceStride = kFloatsPerInstance * sizeof(float);
struct InstanceAttribute {
  GLuint location;
  GLint size;
  int offset;  // in floats
};
constexpr InstanceAttribute kInstanceAttributes[] = {
    {kClip0, 4, 0},        {kClip0 + 1, 4, 4},       {kClip0 + 2, 4, 8},       {kClip0 + 3, 4, 12},
    {kShadowRow0, 4, 16},  {kShadowRow0 + 1, 4, 20}, {kShadowRow0 + 2, 4, 24}, {kNormal0, 3, 28},
    {kNormal0 + 1, 3, 31}, {kNormal0 + 2, 3, 34},    {kDepthRow, 4, 37}};

bool isTransparent(const Material& m) {
  return m.color.a < 0.999f;
}

}  // namespace

SceneRenderer::Kind SceneRenderer::kindOf(const Component& component) {
  auto [it, added] = kinds_.try_emplace(&typeid(component), Kind::other);
  if (added) {
    const Component* c = &component;
    it->second = dynamic_cast<const MeshRenderer*>(c)     ? Kind::meshRenderer
                 : dynamic_cast<const Light*>(c)          ? Kind::light
                 : dynamic_cast<const Camera*>(c)         ? Kind::camera
                 : dynamic_cast<const RenderSettings*>(c) ? Kind::settings
                                                          : Kind::other;
  }
  return it->second;
}

void SceneRenderer::collect(Engine& engine) {
  items_.clear();
  casters_.clear();
  cameras_.clear();
  mainLight_ = nullptr;
  environment_ = {};
  bool settingsFound = false, casterFound = false;
  // One walk finds everything, and each component's type is asked once per type: a cast per
  // component of a few thousand objects costs more than the rest of the walk.
  engine.world().forEachObject(
      [&](GameObject& object) {
        for (const auto& c : object.components()) {
          const Kind kind = kindOf(*c);
          if (kind == Kind::other) continue;
          if (kind == Kind::meshRenderer) {
            auto& r = static_cast<const MeshRenderer&>(*c);
            if (r.isActiveAndEnabled()) addRenderer(r);
          } else if (kind == Kind::camera) {
            auto& camera = static_cast<const Camera&>(*c);
            if (camera.isActiveAndEnabled() && !camera.isDestroying()) cameras_.push_back(&camera);
          } else if (kind == Kind::light) {
            auto* light = static_cast<const Light*>(c.get());
            // The shadow caster wins; without one the first directional light still lights.
            if (!light->isActiveAndEnabled() || light->type != LightType::directional ||
                casterFound)
              continue;
            if (light->shadows != LightShadows::none) {
              mainLight_ = light;
              casterFound = true;
            } else if (!mainLight_) {
              mainLight_ = light;
            }
          } else {
            auto* settings = static_cast<const RenderSettings*>(c.get());
            if (!settingsFound && settings->isActiveAndEnabled()) {
              environment_ = *settings;
              settingsFound = true;
            }
          }
        }
        return true;
      },
      false);
  // Drawn by depth, in the world's order where depths are equal.
  std::stable_sort(cameras_.begin(), cameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  stats_.renderers = static_cast<int>(items_.size());
}

void SceneRenderer::orderItems(const Camera* viewer) {
  // Within a batch nearest first, so what stands behind fails the depth test before it is
  // shaded; a software rasteriser then skips whole blocks of pixels.
  glm::vec3 eye(0.0f);
  if (viewer) {
    Vector3 p = viewer->transform().position();
    eye = {p.x, p.y, p.z};
  }
  // Small keys sort faster than the items they stand for.
  drawOrder_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    drawOrder_.push_back({item.material, item.mesh, glm::length(item.center - eye) - item.radius,
                          static_cast<std::uint32_t>(i), item.transparent, item.mirrored,
                          item.marking});
  }
  std::sort(drawOrder_.begin(), drawOrder_.end(), [](const DrawKey& a, const DrawKey& b) {
    return std::tie(a.transparent, a.marking, a.material, a.mesh, a.mirrored, a.distance) <
           std::tie(b.transparent, b.marking, b.material, b.mesh, b.mirrored, b.distance);
  });
}

void SceneRenderer::addRenderer(const MeshRenderer& renderer) {
  const Mesh* mesh = renderer.mesh.get();
  const Material* material = renderer.drawnMaterial();
  if (!mesh || !material) return;
  GpuMesh* gpu = cache_.mesh(*mesh);
  if (!gpu) return;
  Item item;
  item.material = material;
  item.mesh = gpu;
  item.model = worldMatrix(renderer.transform(), poseOverride);
  glm::mat3 linear(item.model);
  item.mirrored = glm::determinant(linear) < 0;
  float scale = std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
  const Bounds& b = mesh->bounds;
  item.center = glm::vec3(item.model * glm::vec4(b.center.x, b.center.y, b.center.z, 1));
  item.radius = b.extents.magnitude() * scale;
  item.transparent = isTransparent(*material);
  item.marking = material->marking;
  item.casts = renderer.castShadows;
  item.receives = renderer.receiveShadows;
  items_.push_back(item);
  if (item.casts && !item.transparent) casters_.push_back({gpu->upload, item.model, item.mirrored});
}

void SceneRenderer::prepare(const Frustum& frustum, const PassTransforms& pass) {
  instances_.clear();
  batches_.clear();
  pass_ = pass;
  if (!pass.shadowPass) {
    for (const DrawKey& key : drawOrder_) addInstance(items_[key.item], frustum);
    return;
  }
  // Casters batch by mesh alone: the shadow pass has no materials.
  shadowOrder_.clear();
  for (std::uint32_t i = 0; i < items_.size(); ++i)
    if (items_[i].casts && !items_[i].transparent) shadowOrder_.push_back(i);
  std::sort(shadowOrder_.begin(), shadowOrder_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Item &x = items_[a], &y = items_[b];
    return std::tie(x.mesh, x.mirrored, a) < std::tie(y.mesh, y.mirrored, b);
  });
  for (std::uint32_t i : shadowOrder_) addInstance(items_[i], frustum);
}

void SceneRenderer::addInstance(const Item& item, const Frustum& frustum) {
  if (!frustum.intersectsSphere(item.center, item.radius)) return;
  std::size_t index = instances_.size() / kFloatsPerInstance;
  Batch* last = batches_.empty() ? nullptr : &batches_.back();
  bool sameMaterial = last && (pass_.shadowPass || last->material == item.material);
  if (!(sameMaterial && last->mesh == item.mesh && last->mirrored == item.mirrored))
    batches_.push_back(
        {item.material, item.mesh, index, 0, item.transparent, item.mirrored, item.marking});
  ++batches_.back().count;
  batches_.back().radius = std::max(batches_.back().radius, item.radius);
  const std::size_t at = instances_.size();
  instances_.resize(at + kFloatsPerInstance, 0.0f);
  float* out = instances_.data() + at;
  const glm::mat4 clip = pass_.clip * item.model;
  std::copy_n(glm::value_ptr(clip), 16, out);
  if (pass_.shadowPass) return;  // reads the clip matrix alone
  // Rows, so the vertex program takes one dot product per coordinate. A non-receiver's rows put
  // every vertex at (0.5, 0.5, -1), in front of everything in the map.
  const glm::mat4 shadow = item.receives
                               ? pass_.shadow * item.model
                               : glm::mat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, -1, 1);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) out[16 + row * 4 + column] = shadow[column][row];
  const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.model));
  std::copy_n(glm::value_ptr(normal), 9, out + 28);
  // Depth along the view: forward . (model * p - eye).
  for (int column = 0; column < 4; ++column)
    out[37 + column] = glm::dot(pass_.forward, glm::vec3(item.model[column]));
  out[40] -= glm::dot(pass_.forward, pass_.eye);
}

void SceneRenderer::upload() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
  auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(float));
  // WebGL reads a length of 0 as "all of the source", which is the whole heap in the browser.
  if (bytes == 0) return;
  // A fresh store each pass, so the driver never waits for draws still reading the last one.
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
}

void SceneRenderer::bindInstances(const Batch& batch) {
  glBindVertexArray(batch.mesh->vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
  std::size_t base = batch.first * kInstanceStride;
  for (const InstanceAttribute& a : kInstanceAttributes) {
    glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(base + a.offset * sizeof(float)));
  }
  glFrontFace(batch.mirrored ? GL_CCW : GL_CW);
}

}  // namespace curbside::gl
