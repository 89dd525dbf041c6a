// StaticBatches: opaque renderers that have stood still for a few frames, merged per material
// and region of the world into vertex buffers already in world space, so each group is one
// plain draw. Mesa's software rasteriser runs its whole vertex pipeline once per instance, so
// instancing thousands of small meshes costs more than their triangles.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/gl/gl_handles.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/object.h"

namespace curbside::gl {

class StaticBatches {
 public:
  // A renderer joins a group once its pose, mesh and material have stayed the same this long.
  static constexpr int kStillFrames = 3;
  // Groups are cut by cubes of this size, so the frustum still leaves out what is far away.
  static constexpr float kCellSize = 64.0f;

  struct Offer {
    ObjectId renderer = 0;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    glm::vec3 center{0.0f};
    bool mirrored = false, casts = true, receives = true;
  };

  struct Group {
    const Material* material = nullptr;
    bool casts = true, receives = true;
    glm::vec3 center{0.0f};
    float radius = 0;
    int members = 0;
    VertexArray vao;
    Buffer vertices, indices;
    GLsizei indexCount = 0;
  };

  // Starts a frame's collection.
  void begin();
  // This frame's renderer; true when a merged group draws it, so it needs no instance.
  bool offer(const Offer& offer);
  // Ends the collection: forgets renderers not offered and rebuilds the groups that changed.
  void finish();

  // Smallest first: what stands on the ground is drawn before the ground, so the ground's
  // hidden pixels fail the depth test before they are shaded.
  template <class F>
  void forEachGroup(F&& f) const {
    for (const Group* g : order_) f(*g);
  }
  int merged() const { return merged_; }
  std::uint64_t rebuilds() const { return rebuilds_; }

 private:
  // Material, casts, receives, then the cell.
  using GroupKey = std::tuple<const Material*, bool, bool, int, int, int>;
  struct Track {
    const Mesh* mesh = nullptr;
    ObjectId meshId = 0;
    std::uint64_t meshRevision = 0;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    bool mirrored = false, casts = true, receives = true;
    int stillFrames = 0;
    bool grouped = false;
    GroupKey group{};
    std::uint64_t seen = 0;
  };
  struct Entry {
    Group group;
    std::vector<ObjectId> members;
    bool dirty = false;
  };

  void leave(Track& track);
  void rebuild(const GroupKey& key, Entry& entry);

  std::unordered_map<ObjectId, Track> tracks_;
  std::map<GroupKey, Entry> groups_;
  std::vector<const Group*> order_;
  std::uint64_t frame_ = 0;
  int merged_ = 0, offered_ = 0;
  std::uint64_t rebuilds_ = 0;
  bool anyDirty_ = false;
  // Reused between rebuilds.
  std::vector<float> vertexScratch_;
  std::vector<std::uint32_t> indexScratch_;
};

}  // namespace curbside::gl
