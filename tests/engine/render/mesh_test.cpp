// Procedural meshes: consistent counts, unit normals that agree with the winding, and combining.
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <functional>

namespace curbside {
namespace {

// Every triangle must face the way its vertex normals point, or lit faces turn up inside out.
void expectWellFormed(const Mesh& m, const std::string& label) {
  // Comes first because the loops below use the indices without checking them. A failed ASSERT
  // ends only this helper, not the calling test.
  ASSERT_FALSE(m.problem().has_value()) << label << ": " << *m.problem();
  ASSERT_GT(m.triangleCount(), 0u) << label;
  for (Vector3 n : m.normals) ASSERT_NEAR(n.magnitude(), 1.0f, 1e-4f) << label;
  // Widened a little so that rounding cannot push a vertex on the surface outside.
  Bounds loose{m.bounds.center, m.bounds.extents + Vector3::one() * 1e-5f};
  for (Vector3 v : m.vertices) ASSERT_TRUE(loose.contains(v)) << label;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    // The cross product of two edges points to the side set by the winding, and its length is
    // twice the triangle's area, so a length near zero means a collapsed triangle.
    Vector3 face = Vector3::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    ASSERT_GT(face.magnitude(), 1e-7f) << label << ": degenerate triangle " << i / 3;
    // On round shapes the three normals differ from the face's own direction, so only their sum
    // has to lie on the same side as it.
    Vector3 normal = m.normals[a] + m.normals[b] + m.normals[c];
    ASSERT_GT(Vector3::dot(face, normal), 0.0f) << label << ": triangle " << i / 3 << " faces in";
  }
}

TEST(Mesh, ProceduralShapesAreWellFormedWithTheirSizes) {
  struct Case {
    std::string label;
    std::function<Mesh()> make;
    Vector3 size;
  };
  const Case cases[] = {
      {"box",
       [] {
         return Mesh::box({2, 3, 4});
       },
       {2, 3, 4}},
      {"plane", [] { return Mesh::plane(5, 7); }, {5, 0, 7}},
      {"cylinder", [] { return Mesh::cylinder(0.5f, 2.0f, 16); }, {1, 2, 1}},
      {"cone", [] { return Mesh::cone(0.5f, 2.0f, 16); }, {1, 2, 1}},
      {"sphere", [] { return Mesh::sphere(1.5f, 8, 12); }, {3, 3, 3}},
      {"wheel", [] { return Mesh::wheel(0.4f, 0.3f); }, {0.3f, 0.8f, 0.8f}},
      {"thin cylinder", [] { return Mesh::cylinder(1.0f, 1.0f, 1); }, {1.73f, 1, 1.5f}},
  };
  // The thin cylinder asks for 1 side but gets 3, as fewer cannot enclose anything. A triangle in
  // a circle of radius 1 is 2 * sin 60° = 1.73 wide and 1 + cos 60° = 1.5 deep.
  for (const Case& c : cases) {
    Mesh m = c.make();
    expectWellFormed(m, c.label);
    Vector3 size = m.bounds.size();
    EXPECT_NEAR(size.x, c.size.x, 0.01f) << c.label;
    EXPECT_NEAR(size.y, c.size.y, 0.01f) << c.label;
    EXPECT_NEAR(size.z, c.size.z, 0.01f) << c.label;
  }
  // Four vertices for each of the six faces: corners are not shared, as each face needs its own
  // normal there.
  EXPECT_EQ(Mesh::box(Vector3::one()).vertexCount(), 24u);
  EXPECT_EQ(Mesh::box(Vector3::one()).triangleCount(), 12u);
}

TEST(Mesh, CombineMergesCountsAndMovesEachPart) {
  Mesh box = Mesh::box(Vector3::one());
  Mesh plane = Mesh::plane(2, 2);
  MeshPart parts[] = {
      {&box, {{10, 0, 0}, Quaternion::identity(), Vector3::one()}},
      {&plane, {{0, 5, 0}, Quaternion::euler(90, 0, 0), {1, 1, 3}}},
      {&box, {{0, 0, -10}, Quaternion::identity(), {-1, 1, 1}}},  // mirrored
  };
  Mesh m = Mesh::combine(parts);
  // The mirrored box is the hard part here: a negative scale reverses the winding, so combine must
  // turn those triangles round or they would face in.
  expectWellFormed(m, "combined");
  EXPECT_EQ(m.vertexCount(), 2 * box.vertexCount() + plane.vertexCount());
  EXPECT_EQ(m.indices.size(), 2 * box.indices.size() + plane.indices.size());
  // The first box is moved by its pose; the plane's indices are offset past the box's vertices.
  EXPECT_NEAR(m.vertices[0].x, box.vertices[0].x + 10, 1e-5f);
  std::size_t planeStart = box.vertexCount();
  EXPECT_EQ(m.indices[box.indices.size()], planeStart + plane.indices[0]);
  // Pitching a face-up plane by 90 degrees turns its normal forward; its scale leaves it unit.
  EXPECT_NEAR(m.normals[planeStart].z, 1.0f, 1e-5f);
  // The mirrored box is centred at z = -10 and reaches half a unit further, to -10.5. The first
  // box gives 10.5 in x the same way.
  EXPECT_NEAR(m.bounds.min().z, -10.5f, 1e-5f);
  EXPECT_NEAR(m.bounds.max().x, 10.5f, 1e-5f);
}

TEST(Mesh, ProblemNamesWhatIsInconsistent) {
  Mesh m = Mesh::plane(1, 1);
  // Three indices are added so that the count stays a multiple of three, leaving the out-of-range
  // 99 as the only thing to report.
  m.indices.push_back(99);
  m.indices.push_back(0);
  m.indices.push_back(1);
  ASSERT_TRUE(m.problem().has_value());
  EXPECT_NE(m.problem()->find("index 99"), std::string::npos);
  m = Mesh::plane(1, 1);
  // Leaves one vertex without a normal, so the two lists no longer have the same length.
  m.normals.pop_back();
  ASSERT_TRUE(m.problem().has_value());
  EXPECT_NE(m.problem()->find("normals"), std::string::npos);
}

}  // namespace
}  // namespace curbside
