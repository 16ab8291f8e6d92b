// The level builder's shapes: smooth subdivision rounds a cage without tearing it or pulling
// its open rims in, and extruded outlines are closed solids facing outwards whichever way the
// outline was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "tools/models/Shapes.h"

using namespace LevelShapes;

namespace {

// How many triangles use each edge.
std::map<std::pair<uint32_t, uint32_t>, int> EdgeUse(const Mesh& m) {
  std::map<std::pair<uint32_t, uint32_t>, int> use;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
    for (int e = 0; e < 3; ++e) ++use[std::minmax(m.triangles[t + size_t(e)], m.triangles[t + size_t((e + 1) % 3)])];
  return use;
}

// Signed volume by the divergence theorem: positive when the faces look outwards.
float Volume(const Mesh& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
    v += double(glm::dot(m.vertices[m.triangles[t]], glm::cross(m.vertices[m.triangles[t + 1]], m.vertices[m.triangles[t + 2]])));
  return float(v / 6);
}

TEST(LevelShapes, SmoothSubdivisionRoundsAClosedCageAndKeepsItClosed) {
  Mesh cage;  // an octahedron: corners at radius 1, face centres at 0.58
  cage.vertices = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  cage.triangles = {0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0, 4, 3, 0, 1, 3, 4, 5, 3, 1, 0, 3, 5};
  ASSERT_GT(Volume(cage), 0);
  SmoothSubdivide(cage, 3);
  EXPECT_EQ(cage.triangles.size(), 8u * 64 * 3);
  for (auto& [edge, count] : EdgeUse(cage)) ASSERT_EQ(count, 2) << "a torn or doubled edge";
  float lo = 10, hi = 0;
  for (size_t i = 0; i < cage.vertices.size(); ++i) {
    float r = glm::length(cage.vertices[i]);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
    EXPECT_GT(glm::dot(cage.normals[i], cage.vertices[i]), 0) << "normal " << i << " looks inwards";
  }
  EXPECT_LT(hi, 1.0f) << "the surface stays inside its cage";
  EXPECT_LT(hi / lo, 1.25f) << "round, not the cage's corners (1.73)";
  EXPECT_GT(Volume(cage), 0);
}

TEST(LevelShapes, SmoothSubdivisionKeepsAnOpenRimOnItsCurve) {
  auto disc = Disc(1.0f, 24, 3);
  Weld(*disc);
  SmoothSubdivide(*disc, 2);
  float rim = 0;
  for (const Vector3& v : disc->vertices) {
    EXPECT_NEAR(v.y, 0, 1e-5f) << "a flat piece stays flat";
    rim = std::max(rim, std::hypot(v.x, v.z));
  }
  // Rim vertices follow the rim; pulled towards the middle like inner ones they would end near 0.8.
  EXPECT_GT(rim, 0.97f);
  EXPECT_LE(rim, 1.0f + 1e-5f);
}

TEST(LevelShapes, ExtrudedOutlinesAreClosedAndFaceOutwards) {
  const std::vector<Vector2> square{{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}};
  std::vector<Vector2> clockwise(square.rbegin(), square.rend());
  struct Case {
    const char* name;
    std::vector<Vector2> outline;
    float bevel;
    float area;
  };
  const Case cases[] = {{"square", square, 0, 1},
                        {"square drawn clockwise", clockwise, 0, 1},
                        {"rounded star", StarOutline(5, 0.8f, 0.36f), 0.05f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto solid = Extrude(c.outline, 0.3f, c.bevel, 3, false);
    Weld(*solid);
    for (auto& [edge, count] : EdgeUse(*solid)) ASSERT_EQ(count, 2) << "the solid has a hole";
    if (c.area > 0) EXPECT_NEAR(Volume(*solid), c.area * 0.3f, 1e-4f);
    else EXPECT_GT(Volume(*solid), 0);
  }
  // Standing on its lowest edge, the side on the floor is left out: nobody can paint it.
  auto standing = Extrude(clockwise, 0.3f, 0, 0, true);
  for (size_t t = 0; t + 2 < standing->triangles.size(); t += 3) {
    const Vector3 &a = standing->vertices[standing->triangles[t]], &b = standing->vertices[standing->triangles[t + 1]],
                  &d = standing->vertices[standing->triangles[t + 2]];
    EXPECT_GT(glm::normalize(glm::cross(b - a, d - a)).y, -0.7f) << "a face looks at the floor";
  }
}

}  // namespace
