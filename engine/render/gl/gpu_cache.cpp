// Uploading meshes and textures, and freeing the ones no longer drawn.
#include "engine/render/gl/gpu_cache.h"

#include <cstring>
#include <vector>

#include "engine/core/log.h"

namespace curbside::gl {
namespace {

// Copies meshes and textures into OpenGL objects on demand and hands back what is needed to draw
// them. A lookup by asset id stamps the entry with the current frame, then uploads again only if
// the asset's revision differs from the stored one; a texture whose sampling alone changed just
// gets new parameters. beginFrame moves the frame count on and sweeps out idle entries, so it has
// to run once per frame for those stamps to mean anything. These calls need a current OpenGL
// context.
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// Reads normals and uvs by vertex index, so both need an entry per vertex; mesh() calls this only
// after problem() has reported nothing. On a later upload the same vertex array and buffers are
// refilled.
void uploadMesh(const Mesh& mesh, GpuMesh& gpu) {
  std::vector<Vertex> vertices(mesh.vertexCount());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vector3 &p = mesh.vertices[i], &n = mesh.normals[i];
    const Vector2& uv = mesh.uvs[i];
    vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}};
  }
  if (!gpu.vao) {
    gpu.vao = makeVertexArray();
    gpu.vertices = makeBuffer();
    gpu.indices = makeBuffer();
  }
  glBindVertexArray(gpu.vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound first; drawing then needs only the
  // vertex array to find its indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  auto offset = [](std::size_t bytes) { return reinterpret_cast<const void*>(bytes); };
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(0));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(12));
  glEnableVertexAttribArray(kUv);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(24));
  // Instance attributes advance once per instance; their buffer is bound per batch.
  for (GLuint a = kClip0; a < kInstanceEnd; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
}

// Acts on the texture currently bound, so callers bind it first.
void applySampling(const Texture& t, GpuTexture& gpu) {
  // Point filtering never uses mipmaps, whatever the texture asks for; gpu.mipmaps stores this
  // combined answer.
  bool mip = t.mipmaps && t.filter != FilterMode::point;
  GLint minify = t.filter == FilterMode::point       ? GL_NEAREST
                 : !mip                              ? GL_LINEAR
                 : t.filter == FilterMode::trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                     : GL_LINEAR_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  t.filter == FilterMode::point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = t.wrap == TextureWrap::clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Builds the chain only when the entry does not already count as having one.
  if (mip && !gpu.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  gpu.filter = t.filter;
  gpu.wrap = t.wrap;
  gpu.mipmaps = mip;
}

void uploadTexture(const Texture& t, GpuTexture& gpu) {
  if (!gpu.texture) gpu.texture = makeTexture();
  glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
  // Texture rows run top to bottom; OpenGL's first row is the bottom one (v = 0).
  const std::size_t row = static_cast<std::size_t>(t.width()) * 4;
  std::vector<std::uint8_t> flipped(t.pixels().size());
  // In an image 4 rows high, row 0 goes to row 3 and row 3 to row 0.
  for (int y = 0; y < t.height(); ++y)
    std::memcpy(flipped.data() + static_cast<std::size_t>(t.height() - 1 - y) * row,
                t.pixels().data() + static_cast<std::size_t>(y) * row, row);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.data());
  // The new top level makes any earlier mipmaps stale; clearing the flag makes applySampling build
  // them again.
  gpu.mipmaps = false;
  applySampling(t, gpu);
}

}  // namespace

GpuCache::GpuCache() {
  white_ = makeTexture();
  glBindTexture(GL_TEXTURE_2D, white_.get());
  const std::uint8_t pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The pointer stays valid while other meshes are added, but not once beginFrame drops the entry.
GpuMesh* GpuCache::mesh(const Mesh& mesh) {
  auto [it, added] = meshes_.try_emplace(mesh.id());
  GpuMesh& gpu = it->second;
  gpu.lastUsed = frame_;
  if (!added && gpu.revision == mesh.revision()) return gpu.indexCount > 0 ? &gpu : nullptr;
  // Stored before the check, so a broken mesh is not examined again until its revision changes;
  // until then its indexCount of 0 yields null.
  gpu.revision = mesh.revision();
  if (auto problem = mesh.problem()) {
    gpu.indexCount = 0;
    if (reported_.insert(mesh.id()).second)
      Log::warning("mesh \"" + mesh.name + "\" is not drawn: " + *problem);
    return nullptr;
  }
  uploadMesh(mesh, gpu);
  gpu.upload = ++meshUploads_;
  return gpu.indexCount > 0 ? &gpu : nullptr;
}

GLuint GpuCache::texture(const Texture* t) {
  if (!t || t->width() <= 0 || t->height() <= 0) return white_.get();
  auto [it, added] = textures_.try_emplace(t->id());
  GpuTexture& gpu = it->second;
  gpu.lastUsed = frame_;
  // An upload applies the sampling too, so the other branch is for changed settings on unchanged
  // pixels.
  if (added || gpu.revision != t->revision()) {
    gpu.revision = t->revision();
    uploadTexture(*t, gpu);
    ++textureUploads_;
  } else if (gpu.filter != t->filter || gpu.wrap != t->wrap ||
             gpu.mipmaps != (t->mipmaps && t->filter != FilterMode::point)) {
    glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
    applySampling(*t, gpu);
  }
  return gpu.texture.get();
}

void GpuCache::beginFrame() {
  ++frame_;
  // Sweeps every 120th frame, so entries may outlive the limit: one last used in frame 100 is
  // dropped in frame 720, when 620 > 600.
  if (frame_ % 120 != 0) return;
  std::erase_if(meshes_, [&](const auto& e) { return frame_ - e.second.lastUsed > kIdleFrames; });
  std::erase_if(textures_, [&](const auto& e) { return frame_ - e.second.lastUsed > kIdleFrames; });
}

}  // namespace curbside::gl
