// SceneRenderer: the 3D part of a frame. Collects the active mesh renderers, sorts them by
// material and mesh so each pair is one instanced draw, renders the shadow map of the one
// directional light, then draws every active camera in depth order into its viewport.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/gl/gl_math.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gpu_cache.h"
#include "engine/render/light.h"
#include "engine/render/material.h"

namespace curbside {

class Engine;
class Camera;
class MeshRenderer;
class Component;

namespace gl {

struct SceneStats {
  int cameras = 0;
  int camerasDrawn = 0;  // those not hidden under a later camera's clear
  int renderers = 0;     // active mesh renderers with something to draw
  int drawCalls = 0;     // camera passes, instanced draws
  int instances = 0;     // camera passes, instances drawn after culling
  int shadowDrawCalls = 0;
  bool shadowMapReused = false;  // nothing it shows changed since the last frame
  int materialChanges = 0;
  int handOvers = 0;  // flushes that hand a camera pass to the driver before its end
};

class SceneRenderer {
 public:
  static std::unique_ptr<SceneRenderer> create(GpuCache& cache, std::string& error);

  int shadowMapSize = 1024;
  float shadowDistance = 60.0f;  // along the main camera's view
  bool softShadows = true;       // edges blended over a few texels, at four lookups a pixel
  // A tiling software rasteriser shades nothing of a pass before it is handed over, so a large
  // pass is handed over in up to this many parts of at least kIndicesPerPart indices: its
  // threads shade one part while the next is being sent. To a hardware driver the flushes are
  // no more than hints.
  int passParts = 4;
  static constexpr std::int64_t kIndicesPerPart = 12000;
  PoseOverride poseOverride;

  // Draws into the bound framebuffer, which is width x height pixels.
  void render(Engine& engine, int width, int height);
  const SceneStats& stats() const { return stats_; }

 private:
  struct Item {
    const Material* material = nullptr;
    GpuMesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec3 center{0.0f};
    float radius = 0;
    bool transparent = false, mirrored = false, casts = true, receives = true, marking = false;
  };
  // An item's place in the camera passes: by material and mesh, nearest first.
  struct DrawKey {
    const Material* material;
    GpuMesh* mesh;
    float distance;  // from the main camera to the bounding sphere
    std::uint32_t item;
    bool transparent, mirrored, marking;
  };
  struct Batch {
    const Material* material = nullptr;
    GpuMesh* mesh = nullptr;
    std::size_t first = 0;  // instance index in the uploaded data
    GLsizei count = 0;
    bool transparent = false, mirrored = false, marking = false;
    float radius = 0;  // of the largest instance
  };
  struct Uniforms {
    GLint uvTransform, texture, shadowMap, color, lit, shadows, lightDirection, lightColor, ambient,
        fog, shadowTexel, shadowSoft;
  };
  // The scene program without what a material or the scene does not use: a value handed from
  // vertices to pixels costs on every pixel of a software rasteriser.
  static constexpr int kTexturedVariant = 1, kFogVariant = 2, kSceneVariants = 4;
  struct SceneVariant {
    Program program;
    Uniforms u;
  };

  SceneRenderer(GpuCache& cache, std::vector<Program> scene, Program shadow, Program sky);
  static Uniforms uniformsOf(const Program& program);
  enum class Kind : std::uint8_t { other, meshRenderer, light, camera, settings };
  Kind kindOf(const Component& component);
  // The frame's renderers, cameras, light and settings, from one walk over the active objects.
  void collect(Engine& engine);
  // Sorts the items into batches, nearest the viewer first within each.
  void orderItems(const Camera* viewer);
  void addRenderer(const MeshRenderer& renderer);
  // What a pass multiplies into each instance.
  struct PassTransforms {
    glm::mat4 clip{1.0f};    // world to clip coordinates
    glm::mat4 shadow{1.0f};  // world to shadow map coordinates
    glm::vec3 forward{0.0f}, eye{0.0f};
    bool shadowPass = false;  // keeps the casters, and needs the clip matrix alone
  };
  // Fills instances_ and batches_ with the items the frustum keeps.
  void prepare(const Frustum& frustum, const PassTransforms& pass);
  void addInstance(const Item& item, const Frustum& frustum);
  void upload();
  void bindInstances(const Batch& batch);
  void renderShadowMap(const Camera* viewer, int width, int height);
  // A camera's viewport in pixels, x0 y0 inclusive, x1 y1 exclusive.
  struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool covers(const PixelRect& o) const {
      return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1;
    }
  };
  static PixelRect pixelRect(const Rect& viewport, int width, int height);
  void drawCamera(const Camera& camera, const PixelRect& rect);
  void drawSky(const CameraView& view);
  void drawBatches(const CameraView& view, bool transparent);
  static std::int64_t indicesOf(const Batch& batch);
  // Of this camera pass's opaque or transparent batches.
  std::int64_t indicesIn(bool transparent) const;
  // How many parts a pass of that many indices goes to the driver in.
  int partsFor(std::int64_t indices) const;
  void bindMaterial(const Material& material);

  GpuCache& cache_;
  std::vector<SceneVariant> variants_;
  int passVariant_ = 0;  // the fog bit of this camera pass
  const SceneVariant* usedVariant_ = nullptr;
  Program shadowProgram_, skyProgram_;
  GLint skyInverse_ = -1, skyColor_ = -1, skyHorizon_ = -1;
  Buffer instanceBuffer_;
  VertexArray emptyVao_;
  Framebuffer shadowFramebuffer_;
  TextureName shadowTexture_;
  int shadowTextureSize_ = 0;

  // This frame's scene, found in one walk over the active objects.
  std::vector<Item> items_;  // in the order the world holds them
  std::vector<DrawKey> drawOrder_;
  std::vector<const Camera*> cameras_;  // by depth
  std::vector<PixelRect> cameraRects_;
  std::unordered_map<const std::type_info*, Kind> kinds_;  // what each component type is
  const Light* mainLight_ = nullptr;
  bool shadowsOn_ = false;
  glm::mat4 lightViewProjection_{1.0f};
  RenderEnvironment environment_;

  PassTransforms pass_;
  std::vector<float> instances_;
  std::vector<Batch> batches_;
  std::vector<std::uint32_t> shadowOrder_;

  // What the shadow map shows, to tell whether this frame's would be the same.
  struct Caster {
    std::uint64_t meshUpload;
    glm::mat4 model;
    bool mirrored;
    bool operator==(const Caster&) const = default;
  };
  bool shadowValid_ = false;
  ShadowRegion shadowRegion_;
  glm::mat4 shadowMatrix_{1.0f};
  std::vector<Caster> casters_, shadowCasters_;  // this frame's, the map's
  SceneStats stats_;
};

}  // namespace gl
}  // namespace curbside
