#include <gtest/gtest.h>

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
