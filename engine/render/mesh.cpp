// Mesh bookkeeping and the procedural shapes.
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace curbside {
namespace {

// Appends a face of 2 half-size by 2 half-size around centre, facing `normal`, with `up` as the
// texture's v axis; seen from the front u runs right, so bottom left, top left, top right,
// bottom right is clockwise.
void addFace(Mesh& m, Vector3 centre, Vector3 normal, Vector3 up, float halfU, float halfV) {
  // normal and up must be perpendicular unit vectors, since the half sizes scale them directly.
  // With normal +z and up +y, u points to -x, which is to the right for a viewer facing the front.
  Vector3 u = Vector3::cross(normal, up) * halfU, v = up * halfV;
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(),
                    {centre - u - v, centre - u + v, centre + u + v, centre + u - v});
  m.normals.insert(m.normals.end(), 4, normal);
  m.uvs.insert(m.uvs.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
  // Both triangles share the diagonal from bottom left to top right. Adding base lets faces be
  // appended to a mesh that already has vertices.
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Angle 0 lies on +z and a quarter turn on +x.
Vector3 onCircle(float radius, float angle, float y) {
  return {radius * std::sin(angle), y, radius * std::cos(angle)};
}

}  // namespace

bool Bounds::contains(Vector3 p) const {
  Vector3 lo = min(), hi = max();
  // Points exactly on a face count as inside.
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// The present box stays inside the result, so a box of zero size still counts as the point it sits
// on.
void Bounds::encapsulate(Vector3 p) {
  Vector3 lo = min(), hi = max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = fromMinMax(lo, hi);
}

Vector3 MeshPose::applyToNormal(Vector3 n) const {
  // Dividing by the scale keeps normals perpendicular to a stretched surface: scale (2, 1, 1)
  // turns (1, 1, 0) into (0.5, 1, 0) before rotation and normalising. An axis scaled to almost
  // nothing contributes 0 instead of a huge value.
  auto inverse = [](float s) { return std::fabs(s) > kEpsilon ? 1.0f / s : 0.0f; };
  Vector3 scaled{n.x * inverse(scale.x), n.y * inverse(scale.y), n.z * inverse(scale.z)};
  return (rotation * scaled).normalized();
}

void Mesh::recalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the bounds of a mesh that lies away from
  // it.
  Vector3 lo = vertices.front(), hi = lo;
  for (Vector3 v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  bounds = Bounds::fromMinMax(lo, hi);
}

void Mesh::recalculateNormals() {
  normals.assign(vertices.size(), Vector3::zero());
  // One or two indices left over at the end are ignored, and triangles that point past the
  // vertices are skipped below.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The unnormalised cross product weights each face by its area.
    Vector3 face = Vector3::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  // Only triangles that share an index are averaged, so vertices repeated at a seam or a hard edge
  // keep separate normals.
  for (Vector3& n : normals) n = n.normalized();
}

// Returns the first mismatch found, or nullopt when the arrays agree; an empty mesh passes.
std::optional<std::string> Mesh::problem() const {
  if (normals.size() != vertices.size())
    return std::to_string(normals.size()) + " normals for " + std::to_string(vertices.size()) +
           " vertices";
  if (uvs.size() != vertices.size())
    return std::to_string(uvs.size()) + " texture coordinates for " +
           std::to_string(vertices.size()) + " vertices";
  if (indices.size() % 3 != 0)
    return std::to_string(indices.size()) + " indices do not make whole triangles";
  for (std::uint32_t i : indices)
    if (i >= vertices.size())
      return "index " + std::to_string(i) + " is past the " + std::to_string(vertices.size()) +
             " vertices";
  return std::nullopt;
}

Mesh Mesh::box(Vector3 size) {
  Mesh m;
  Vector3 h = size * 0.5f;
  // Every face gets its own four vertices, 24 in all, so normals are not shared across the edges
  // and these stay hard.
  addFace(m, {0, 0, h.z}, Vector3::forward(), Vector3::up(), h.x, h.y);
  addFace(m, {0, 0, -h.z}, Vector3::back(), Vector3::up(), h.x, h.y);
  // Seen from the side, a face's width is the box's depth, hence h.z for u.
  addFace(m, {h.x, 0, 0}, Vector3::right(), Vector3::up(), h.z, h.y);
  addFace(m, {-h.x, 0, 0}, Vector3::left(), Vector3::up(), h.z, h.y);
  // Up would be parallel to this normal and make the cross product zero, so forward serves as the
  // v axis.
  addFace(m, {0, h.y, 0}, Vector3::up(), Vector3::forward(), h.x, h.z);
  addFace(m, {0, -h.y, 0}, Vector3::down(), Vector3::forward(), h.x, h.z);
  m.recalculateBounds();
  return m;
}

Mesh Mesh::plane(float width, float depth) {
  Mesh m;
  // A single face in the plane y = 0, facing up; nothing is built for the underside.
  addFace(m, Vector3::zero(), Vector3::up(), Vector3::forward(), width * 0.5f, depth * 0.5f);
  m.recalculateBounds();
  return m;
}

Mesh Mesh::cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Mesh m;
  float hy = height * 0.5f;
  // The side: two rings with a repeated seam vertex so the texture wraps once around.
  for (int i = 0; i <= segments; ++i) {
    float u = static_cast<float>(i) / segments;
    float angle = u * 2.0f * kPi;
    Vector3 out = onCircle(1.0f, angle, 0.0f);
    // Bottom and top alternate, so column i has its bottom vertex at 2 * i and its top at 2 * i +
    // 1; the index loop relies on this.
    m.vertices.push_back(onCircle(radius, angle, -hy));
    m.vertices.push_back(onCircle(radius, angle, hy));
    m.normals.insert(m.normals.end(), 2, out);
    m.uvs.push_back({u, 0});
    m.uvs.push_back({u, 1});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    // Both triangles run clockwise seen from outside, as addFace's do. The last segment ends on
    // the repeated seam column, so no wrap is needed.
    m.indices.insert(m.indices.end(), {b0, t1, t0, b0, b1, t1});
  }
  // The caps, each a fan around its centre.
  for (float side : {1.0f, -1.0f}) {
    // The caps have their own rim vertices because their normals point along the axis, not
    // outwards like the side's.
    auto centre = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({0, side * hy, 0});
    m.normals.push_back(Vector3::up() * side);
    m.uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
      float angle = static_cast<float>(i) / segments * 2.0f * kPi;
      m.vertices.push_back(onCircle(radius, angle, side * hy));
      m.normals.push_back(Vector3::up() * side);
      // Maps the rim onto a circle of radius 0.5 about the texture's middle, so the cap shows a
      // round cut-out of it.
      m.uvs.push_back({0.5f + 0.5f * std::sin(angle), 0.5f + 0.5f * std::cos(angle)});
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
      std::uint32_t a = centre + 1 + i;
      // The remainder closes the fan: with 12 segments, i = 11 gives centre + 1 again. A cap needs
      // no seam vertex, as its texture coordinates match after a full turn.
      std::uint32_t b = centre + 1 + (i + 1) % static_cast<std::uint32_t>(segments);
      // Angles grow clockwise seen from above, so the top fan runs forward, the bottom back.
      if (side > 0)
        m.indices.insert(m.indices.end(), {centre, a, b});
      else
        m.indices.insert(m.indices.end(), {centre, b, a});
    }
  }
  m.recalculateBounds();
  return m;
}

Mesh Mesh::cone(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Mesh m;
  float hy = height * 0.5f;
  // The side as the cylinder's, with the top ring shrunk to the point; normals lean up by the
  // slope so the side shades round.
  const float length = std::sqrt(radius * radius + height * height);
  for (int i = 0; i <= segments; ++i) {
    float u = static_cast<float>(i) / segments;
    float angle = u * 2.0f * kPi;
    // Radius 3 and height 4 give length 5 and a normal 0.8 outwards and 0.6 up, perpendicular to
    // the slope of 3 out and 4 down. Radius and height must not both be zero, or this divides by
    // zero.
    Vector3 out = onCircle(height / length, angle, radius / length);
    m.vertices.push_back(onCircle(radius, angle, -hy));
    // The tip is repeated for each column, so every copy can hold that column's normal and u.
    m.vertices.push_back({0, hy, 0});
    m.normals.insert(m.normals.end(), 2, out);
    m.uvs.push_back({u, 0});
    m.uvs.push_back({u, 1});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2;
    m.indices.insert(m.indices.end(), {b0, b1, t0});  // the top edge is the point
  }
  auto centre = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({0, -hy, 0});
  m.normals.push_back(Vector3::down());
  m.uvs.push_back({0.5f, 0.5f});
  for (int i = 0; i < segments; ++i) {
    float angle = static_cast<float>(i) / segments * 2.0f * kPi;
    m.vertices.push_back(onCircle(radius, angle, -hy));
    m.normals.push_back(Vector3::down());
    m.uvs.push_back({0.5f + 0.5f * std::sin(angle), 0.5f + 0.5f * std::cos(angle)});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    std::uint32_t a = centre + 1 + i;
    std::uint32_t b = centre + 1 + (i + 1) % static_cast<std::uint32_t>(segments);
    // This cap faces down, so its fan runs against the growing angles, like the cylinder's lower
    // cap.
    m.indices.insert(m.indices.end(), {centre, b, a});
  }
  m.recalculateBounds();
  return m;
}

Mesh Mesh::sphere(float radius, int rings, int segments) {
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  Mesh m;
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / rings;
    float polar = v * kPi;  // 0 at the bottom pole, pi at the top
    float y = -std::cos(polar), ringRadius = std::sin(polar);
    // The extra column at u = 1 repeats the positions of u = 0, so the texture can end there and
    // start again.
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / segments;
      float angle = u * 2.0f * kPi;
      Vector3 n{ringRadius * std::sin(angle), y, ringRadius * std::cos(angle)};
      // n lies on the unit sphere, so it serves as both the direction to scale and the normal.
      m.vertices.push_back(n * radius);
      m.normals.push_back(n.normalized());
      m.uvs.push_back({u, v});
    }
  }
  // The vertex above index k is k + row. With 8 segments row is 9, so r = 1, s = 2 gives b0 = 11,
  // b1 = 12, t0 = 20 and t1 = 21.
  auto row = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      std::uint32_t b0 = r * row + s, b1 = b0 + 1, t0 = b0 + row, t1 = t0 + 1;
      // The triangles that shrink to a point at the poles are left out.
      if (r + 1 != static_cast<std::uint32_t>(rings))
        m.indices.insert(m.indices.end(), {b0, t1, t0});
      // With the test above, this leaves one triangle per segment in the bottom and top bands and
      // two in those between: 2 rings and 3 segments give 6 triangles.
      if (r != 0) m.indices.insert(m.indices.end(), {b0, b1, t1});
    }
  }
  m.recalculateBounds();
  return m;
}

Mesh Mesh::wheel(float radius, float width) {
  Mesh tyre = cylinder(radius, width, 24);
  // The cylinder stands along y; a quarter turn about z lays its axis along x, so width is
  // measured along x. The part points at the local tyre, which is enough because combine copies
  // the data before returning.
  MeshPart part{&tyre, {Vector3::zero(), Quaternion::euler(0, 0, 90), Vector3::one()}};
  return combine(std::span(&part, 1));
}

Mesh Mesh::combine(std::span<const MeshPart> parts) {
  Mesh m;
  for (const MeshPart& part : parts) {
    if (!part.mesh) continue;
    const Mesh& src = *part.mesh;
    // Taken before this part's vertices are added, so its indices can be moved past those of
    // earlier parts: after a 24-vertex box, index 0 becomes 24.
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (std::size_t i = 0; i < src.vertices.size(); ++i) {
      m.vertices.push_back(part.pose.applyToPoint(src.vertices[i]));
      // Missing normals become up and missing texture coordinates zero, which keeps the three
      // arrays equally long, as problem demands.
      m.normals.push_back(i < src.normals.size() ? part.pose.applyToNormal(src.normals[i])
                                                 : Vector3::up());
      m.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vector2::zero());
    }
    // An odd number of negative scales mirrors the part, which turns its winding inside out.
    Vector3 s = part.pose.scale;
    // Scale (-1, 1, 1) counts one negative and is mirrored; (-1, -1, 1) counts two, which amounts
    // to a half turn, and keeps its winding.
    bool mirrored = ((s.x < 0) + (s.y < 0) + (s.z < 0)) % 2 == 1;
    for (std::size_t i = 0; i + 2 < src.indices.size(); i += 3) {
      std::uint32_t a = src.indices[i], b = src.indices[i + 1], c = src.indices[i + 2];
      // Swapping two corners reverses the triangle, so its front faces outwards again.
      if (mirrored) std::swap(b, c);
      m.indices.insert(m.indices.end(), {base + a, base + b, base + c});
    }
  }
  m.recalculateBounds();
  return m;
}

}  // namespace curbside
