// Mesh: triangle geometry with normals and texture coordinates, and the procedural shapes the
// built-in meshes and the content tools are made of.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/scene/asset.h"

namespace curbside {

// An axis-aligned box by centre and half sizes.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  static Bounds fromMinMax(Vector3 lo, Vector3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  bool contains(Vector3 p) const;
  void encapsulate(Vector3 p);
  bool operator==(const Bounds&) const = default;
};

// Where a part goes when meshes are combined: scale first, then rotation, then position.
struct MeshPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::one();

  Vector3 applyToPoint(Vector3 p) const { return position + rotation * Vector3::scale(p, scale); }
  // Normals follow the inverse transpose, so non-uniform scale keeps them perpendicular.
  Vector3 applyToNormal(Vector3 n) const;
};

class Mesh;
struct MeshPart {
  const Mesh* mesh = nullptr;
  MeshPose pose;
};

// Triangles are index triples wound clockwise seen from their front, the side the normal points
// to: in the world's left-handed axes cross(b - a, c - a) points along the outward normal.
class Mesh : public Asset {
 public:
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // one per vertex, unit length
  std::vector<Vector2> uvs;      // one per vertex; (0, 0) is the texture's bottom left
  std::vector<std::uint32_t> indices;
  Bounds bounds;

  std::size_t vertexCount() const { return vertices.size(); }
  std::size_t triangleCount() const { return indices.size() / 3; }

  void recalculateBounds();
  // Smooth normals from the triangles around each vertex (area weighted).
  void recalculateNormals();
  // What is inconsistent (counts, indices out of range), or nothing for a mesh a renderer can use.
  std::optional<std::string> problem() const;

  // Bumped by whoever edits the geometry after it was first drawn, so the renderer uploads again.
  std::uint64_t revision() const { return revision_; }
  void markChanged() { ++revision_; }

  // Every shape is centred on the origin unless said otherwise.
  static Mesh box(Vector3 size);
  // Flat in x and z, facing up.
  static Mesh plane(float width, float depth);
  // Axis along y, with flat caps.
  static Mesh cylinder(float radius, float height, int segments = 24);
  static Mesh sphere(float radius, int rings = 12, int segments = 24);
  // Axis along y, the point at the top, a flat base.
  static Mesh cone(float radius, float height, int segments = 24);
  // A cylinder lying on its side with its axle along x, as a car wheel sits.
  static Mesh wheel(float radius, float width);
  // One mesh of many, each part moved by its pose; a mirrored part keeps its faces outward.
  static Mesh combine(std::span<const MeshPart> parts);

 private:
  std::uint64_t revision_ = 0;
};

}  // namespace curbside
