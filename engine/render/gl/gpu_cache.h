// The renderer's copies of meshes and textures on the GPU: each uploaded once per revision of
// its asset, found by the asset's id, and dropped when it has not been drawn for a while.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/gl/gl_handles.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace curbside::gl {

// Vertex attribute locations the shaders declare.
enum Attribute : GLuint {
  kPosition = 0,
  kNormal = 1,
  kUv = 2,
  // Per instance, worked out for each pass: see SceneRenderer::addInstance.
  kClip0 = 3,       // four columns of the pass's matrix times the model matrix
  kShadowRow0 = 7,  // three rows from the model to shadow map coordinates
  kNormal0 = 10,    // three columns of the normal matrix
  kDepthRow = 13,   // from the model to depth along the view
  kInstanceEnd = 14,
};

struct GpuMesh {
  VertexArray vao;
  Buffer vertices, indices;
  GLsizei indexCount = 0;
  std::uint64_t revision = 0;
  std::uint64_t upload = 0;  // serial of the last upload, unique across all meshes
  std::uint64_t lastUsed = 0;
};

struct GpuTexture {
  TextureName texture;
  std::uint64_t revision = 0;
  std::uint64_t lastUsed = 0;
  FilterMode filter = FilterMode::bilinear;
  TextureWrap wrap = TextureWrap::repeat;
  bool mipmaps = false;
};

class GpuCache {
 public:
  // Entries unused for this many frames are freed.
  static constexpr std::uint64_t kIdleFrames = 600;

  GpuCache();

  // The mesh ready to draw (uploaded if new or changed); null for a mesh with broken
  // geometry, which is logged once per revision.
  GpuMesh* mesh(const Mesh& mesh);
  // The texture ready to bind, likewise; textures without pixels read as white.
  GLuint texture(const Texture* texture);
  GLuint white() const { return white_.get(); }

  // Advances the frame count and now and then frees what has gone unused.
  void beginFrame();

  std::uint64_t meshUploads() const { return meshUploads_; }
  std::uint64_t textureUploads() const { return textureUploads_; }

 private:
  std::unordered_map<ObjectId, GpuMesh> meshes_;
  std::unordered_map<ObjectId, GpuTexture> textures_;
  std::unordered_set<ObjectId> reported_;
  TextureName white_;
  std::uint64_t frame_ = 0;
  std::uint64_t meshUploads_ = 0, textureUploads_ = 0;
};

}  // namespace curbside::gl
