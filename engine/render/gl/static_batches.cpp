// Tracking which renderers stand still, and merging them into world-space groups.
#include "engine/render/gl/static_batches.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/render/gl/gpu_cache.h"

namespace curbside::gl {
namespace {

// rebuild writes vertices in this layout and sets the attribute offsets 0, 3 and 6 from it, so a
// change here has to reach both places.
constexpr int kFloatsPerVertex = 8;  // position, normal, uv

// Rounds down, not towards zero: a quarter cell below zero falls in cell -1, where a plain cast
// would put it in cell 0 with its neighbours across the origin.
int cellOf(float v) {
  return static_cast<int>(std::floor(v / StaticBatches::kCellSize));
}

}  // namespace

// A frame runs begin, one offer for each renderer, then finish. The frame number stamps the tracks
// offered since this call, which is how finish finds those that were not.
void StaticBatches::begin() {
  ++frame_;
  merged_ = offered_ = 0;
}

// Returns true once the renderer is part of a group, false while it has to be drawn by itself. A
// true result may come before its geometry is merged, so the groups are up to date only after
// finish.
bool StaticBatches::offer(const Offer& o) {
  ++offered_;
  auto [it, added] = tracks_.try_emplace(o.renderer);
  Track& t = it->second;
  t.seen = frame_;
  // The mesh id is compared as well as the pointer, because a new mesh can lie at a freed one's
  // address; the revision catches a mesh edited in place.
  const bool same = !added && t.mesh == o.mesh && t.meshId == o.mesh->id() &&
                    t.meshRevision == o.mesh->revision() && t.material == o.material &&
                    t.model == o.model && t.casts == o.casts && t.receives == o.receives;
  if (!same) {
    leave(t);
    t.mesh = o.mesh;
    t.meshId = o.mesh->id();
    t.meshRevision = o.mesh->revision();
    t.material = o.material;
    t.model = o.model;
    t.mirrored = o.mirrored;
    t.casts = o.casts;
    t.receives = o.receives;
    t.stillFrames = 0;
    return false;
  }
  // Counts unchanged offers after the one that set the track, and stops at the limit. If
  // kStillFrames were 3, the fourth identical offer would be the first to join a group.
  if (t.stillFrames < kStillFrames) ++t.stillFrames;
  if (t.stillFrames < kStillFrames) return false;
  if (!t.grouped) {
    t.grouped = true;
    t.group = {o.material,         o.casts,           o.receives, cellOf(o.center.x),
               cellOf(o.center.y), cellOf(o.center.z)};
    Entry& entry = groups_[t.group];
    entry.members.push_back(o.renderer);
    entry.dirty = anyDirty_ = true;
  }
  ++merged_;
  return true;
}

// Only marks the group; the id stays in its member list until rebuild drops it for no longer being
// grouped. Using find avoids creating an empty group for a key already gone.
void StaticBatches::leave(Track& t) {
  if (!t.grouped) return;
  t.grouped = false;
  auto it = groups_.find(t.group);
  if (it != groups_.end()) it->second.dirty = anyDirty_ = true;
}

void StaticBatches::finish() {
  // Renderers gone or hidden since the last frame leave their groups.
  if (tracks_.size() > static_cast<std::size_t>(offered_)) {
    for (auto it = tracks_.begin(); it != tracks_.end();) {
      if (it->second.seen == frame_) {
        ++it;
        continue;
      }
      // Has to come before the erase, since the track holds the key of the group to mark.
      leave(it->second);
      it = tracks_.erase(it);
    }
  }
  if (!anyDirty_) return;
  anyDirty_ = false;
  order_.clear();
  for (auto it = groups_.begin(); it != groups_.end();) {
    // Rebuilding comes before the empty test because it is what removes departed members. order_
    // points into groups_, so it is refilled whole whenever groups may have been erased.
    if (it->second.dirty) rebuild(it->first, it->second);
    if (it->second.members.empty()) {
      it = groups_.erase(it);
    } else {
      order_.push_back(&it->second.group);
      ++it;
    }
  }
  std::stable_sort(order_.begin(), order_.end(),
                   [](const Group* a, const Group* b) { return a->radius < b->radius; });
}

// Merges the members' meshes into one vertex and index list in world space and uploads it. Each
// mesh needs a normal and a uv for every vertex.
void StaticBatches::rebuild(const GroupKey& key, Entry& entry) {
  entry.dirty = false;
  ++rebuilds_;
  // Members that left, moved on to another group, or left and came back (listed twice).
  std::sort(entry.members.begin(), entry.members.end());
  entry.members.erase(std::unique(entry.members.begin(), entry.members.end()), entry.members.end());
  std::erase_if(entry.members, [&](ObjectId id) {
    auto it = tracks_.find(id);
    return it == tracks_.end() || !it->second.grouped || it->second.group != key;
  });
  std::vector<float>& v = vertexScratch_;
  std::vector<std::uint32_t>& ix = indexScratch_;
  v.clear();
  ix.clear();
  // Starting from reversed extremes lets the first vertex set both corners of the box.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (ObjectId id : entry.members) {
    const Track& t = tracks_.find(id)->second;
    const Mesh& mesh = *t.mesh;
    // Keeps normals at right angles to the surface under uneven scale. Doubling x turns the
    // surface direction (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5, 1, 0),
    // whose dot product is still 0.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(t.model));
    // The number of vertices already merged. After a first mesh of 24 vertices, v holds 192
    // floats, so the next mesh's indices are shifted by 24.
    const auto base = static_cast<std::uint32_t>(v.size() / kFloatsPerVertex);
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
      const Vector3 &p = mesh.vertices[i], &n = mesh.normals[i];
      const glm::vec3 world = glm::vec3(t.model * glm::vec4(p.x, p.y, p.z, 1));
      const glm::vec3 normal = glm::normalize(normalMatrix * glm::vec3(n.x, n.y, n.z));
      lo = glm::min(lo, world);
      hi = glm::max(hi, world);
      v.insert(v.end(), {world.x, world.y, world.z, normal.x, normal.y, normal.z, mesh.uvs[i].x,
                         mesh.uvs[i].y});
    }
    // A mirrored pose turns the winding over; swapping two corners turns it back.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
      if (t.mirrored) std::swap(b, c);
      ix.insert(ix.end(), {base + a, base + b, base + c});
    }
  }
  Group& g = entry.group;
  g.members = static_cast<int>(entry.members.size());
  // With no members the box is still reversed and there is nothing to upload; finish erases the
  // entry.
  if (entry.members.empty()) return;
  g.material = std::get<0>(key);
  g.casts = std::get<1>(key);
  g.receives = std::get<2>(key);
  g.center = (lo + hi) * 0.5f;
  // Half the box's diagonal: a box of 6 x 8 x 0 gets radius 5.
  g.radius = glm::length(hi - lo) * 0.5f;
  if (!g.vao) {
    g.vao = makeVertexArray();
    g.vertices = makeBuffer();
    g.indices = makeBuffer();
    glBindVertexArray(g.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.get());
    constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
    auto offset = [](std::size_t floats) {
      return reinterpret_cast<const void*>(floats * sizeof(float));
    };
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, offset(3));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, offset(6));
    // The instance attributes stay off: the draw sets them to constants (an identity pose).
  } else {
    // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so the
    // vertex buffer is bound by hand.
    glBindVertexArray(g.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.get());
  }
  // New contents go into the same buffer name, so the attribute pointers recorded at the first
  // build stay valid.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ix.size() * sizeof(std::uint32_t)),
               ix.data(), GL_STATIC_DRAW);
  // Unbound so that a later index buffer binding does not change this group's vertex array.
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(ix.size());
}

}  // namespace curbside::gl
