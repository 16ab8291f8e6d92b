#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/render/MeshBuilder.h"

using namespace Engine;

namespace {

// Every triangle faces away from the centre of a convex primitive.
void ExpectOutwardFacing(const Mesh& m, const Vector3& centre) {
  int wrong = 0;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
    Vector3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-9f) continue;  // degenerate at poles and cap centres
    if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(MeshBuilder, PrimitivesAreClosedOutwardAndAsDenseAsAsked) {
  auto sphere = MeshBuilder::UVSphere(1, 16, 32);
  EXPECT_EQ(sphere->vertexCount(), 17 * 33);
  ExpectOutwardFacing(*sphere, {0, 0, 0});
  for (auto& v : sphere->vertices) EXPECT_NEAR(glm::length(v), 1, 1e-5);

  auto box = MeshBuilder::Box({2, 1, 1}, 4);
  EXPECT_EQ(box->vertexCount(), 6 * 25);
  ExpectOutwardFacing(*box, {0, 0, 0});
  EXPECT_EQ(box->bounds().size(), Vector3(2, 1, 1));

  auto cyl = MeshBuilder::Cylinder(0.5f, 2, 24, 8);
  ExpectOutwardFacing(*cyl, {0, 1, 0});
  auto cone = MeshBuilder::Cone(1, 2, 24, 8);
  ExpectOutwardFacing(*cone, {0, 0.5f, 0});
}

TEST(MeshBuilder, TransformAndAppendKeepIndicesValid) {
  auto a = MeshBuilder::Box({1, 1, 1}, 1);
  auto b = MeshBuilder::UVSphere(0.5f, 4, 8);
  MeshBuilder::Transform(*b, {0, 2, 0}, IdentityRotation(), {2, 2, 2});
  size_t before = a->vertices.size();
  MeshBuilder::Append(*a, *b);
  EXPECT_EQ(a->vertices.size(), before + b->vertices.size());
  for (uint32_t i : a->triangles) EXPECT_LT(i, a->vertices.size());
  EXPECT_NEAR(a->bounds().max.y, 3, 1e-5);
}

}  // namespace

namespace {

float TotalArea(const Mesh& m) {
  float area = 0;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
    area += 0.5f * glm::length(glm::cross(b - a, c - a));
  }
  return area;
}

}  // namespace

// A closed tetrahedron with shared corners: after splitting, every edge is still shared by
// exactly two triangles (a split on one side only would leave a crack), no edge is longer
// than asked, the surface and its facing are unchanged, and a second run gives the same mesh.
TEST(MeshBuilder, SubdivideSplitsLongEdgesWithoutCracks) {
  auto tetra = [] {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m->triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    m->RecalculateNormals();
    return m;
  };
  auto m = tetra();
  const float area = TotalArea(*m);
  MeshBuilder::Subdivide(*m, 0.1f);
  EXPECT_GT(m->vertexCount(), 100);
  EXPECT_EQ(m->normals.size(), m->vertices.size());
  EXPECT_NEAR(TotalArea(*m), area, 1e-4f * area);
  ExpectOutwardFacing(*m, {0.25f, 0.25f, 0.25f});
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (size_t t = 0; t + 2 < m->triangles.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      uint32_t a = m->triangles[t + size_t(e)], b = m->triangles[t + size_t((e + 1) % 3)];
      EXPECT_LE(glm::length(m->vertices[a] - m->vertices[b]), 0.1f);
      ++uses[std::minmax(a, b)];
    }
  for (auto& [edge, n] : uses) EXPECT_EQ(n, 2) << edge.first << "-" << edge.second;

  auto again = tetra();
  MeshBuilder::Subdivide(*again, 0.1f);
  EXPECT_EQ(again->vertices, m->vertices);
  EXPECT_EQ(again->triangles, m->triangles);

  // Already fine enough, or no limit: untouched.
  auto fine = tetra();
  MeshBuilder::Subdivide(*fine, 2.0f);
  MeshBuilder::Subdivide(*fine, 0.0f);
  EXPECT_EQ(fine->vertexCount(), 4);
  EXPECT_EQ(fine->triangles.size(), 12u);
}
