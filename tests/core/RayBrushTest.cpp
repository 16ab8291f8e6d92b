/*
 * Drives a brush through injected pointer input and simulated frames, then inspects the vertex
 * colours of box surfaces in the fixture's world. Input is injected before frames are run, since
 * the brush acts on it during them. Results are read from each surface's painted count and
 * colours.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreGameFixture.h"
#include "core/RayBrush.h"
#include "engine/physics/MeshCollider.h"

using namespace Engine;

namespace {

class RayBrushTest : public ::testing::Test {
protected:
  CoreGameWorld w;
  RayBrush* brush = nullptr;

  Paintable* Surface(const char* name, Vector3 at) {
    auto mesh = MeshBuilder::Box({1, 1, 1}, 10);
    GameObject* go = w.scene->CreateGameObject(name);
    go->transform()->localPosition = at;
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<MeshCollider>()->sharedMesh = mesh;
    // Added after the mesh filter because the surface takes its vertices from that mesh on
    // creation.
    return go->AddComponent<Paintable>();
  }
  void SetUp() override {
    brush = w.scene->CreateGameObject("Brush")->AddComponent<RayBrush>();
    // Full paint reaches 0.1 and fades out by 0.3, so a bare point 0.15 away gets alpha 255 - 0.05
    // * 255 / 0.2 = 191.
    brush->paintInRadius = 0.1f;
    brush->paintOutRadius = 0.3f;
  }
  static void ExpectBright(const Color& c) {
    float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    EXPECT_FLOAT_EQ(hi, 1);
    EXPECT_NEAR(lo, 0.5f, 1e-5f);
    EXPECT_EQ(c.a, 1);
  }
};

TEST_F(RayBrushTest, PaintsAroundWhereThePointerTouchesAndTakesANewColourOnRelease) {
  Paintable* hit = Surface("Hit", {0, 0.5f, 0});
  Paintable* beside = Surface("Beside", {1.15f, 0.5f, 0});  // its edge is 0.15 from the splash
  Paintable* far = Surface("Far", {5, 0.5f, 0});
  ExpectBright(brush->color);  // picked at creation
  // Copied by value, as the release below replaces the brush's colour.
  const Color stroke = brush->color;
  const Vector3 touch(0.5f, 0.5f, -0.5f);  // front face, right edge
  Vector3 screen = w.cam->WorldToScreenPoint(touch);

  Input::InjectPointerDown({screen.x, screen.y});
  w.Frames(3);
  EXPECT_GT(hit->PaintedVertexCount, 0);
  EXPECT_GT(beside->PaintedVertexCount, 0);  // within reach, though the ray did not hit it
  EXPECT_EQ(far->PaintedVertexCount, 0);
  const Color32 c = stroke.ToColor32();
  for (size_t i = 0; i < hit->verts.size(); ++i) {
    if (hit->vertColors[i].a == 0) continue;
    EXPECT_TRUE(hit->vertColors[i].SameColor(c));
    // Vertices are stored in local space; the extra 0.01 over the outer radius absorbs rounding in
    // the projected touch point.
    EXPECT_LE(glm::distance(hit->transform()->TransformPoint(hit->verts[i]), touch), 0.31f);
  }

  Input::InjectPointerUp({screen.x, screen.y});
  w.Frames(1);
  ExpectBright(brush->color);
  EXPECT_NE(brush->color, stroke);
}

TEST_F(RayBrushTest, APointerOverNothingOrNotHeldPaintsNothing) {
  Paintable* hit = Surface("Hit", {0, 0.5f, 0});
  w.Frames(3);  // no pointer
  Input::InjectPointerDown({5, 955});  // a corner of the screen: empty space
  w.Frames(3);
  EXPECT_EQ(hit->PaintedVertexCount, 0);
  // Stricter than the count, which misses a vertex given colour at zero alpha.
  EXPECT_EQ(hit->vertColors, std::vector<Color32>(hit->vertColors.size(), Color32(0, 0, 0, 0)));
}

}  // namespace
