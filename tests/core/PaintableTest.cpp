#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "core/Paintable.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace Engine {
inline std::ostream& operator<<(std::ostream& os, const Color32& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace Engine

namespace {

std::shared_ptr<Mesh> PointMesh(const std::vector<Vector3>& points) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = points;
  return mesh;
}

// One scene with one surface; the vertex positions are the only geometry the paint reads.
class PaintableTest : public ::testing::Test {
protected:
  std::unique_ptr<Scene> scene;

  void SetUp() override {
    Time::Reset();
    scene = std::make_unique<Scene>();
  }

  Paintable* Make(const std::vector<Vector3>& points, Vector3 position = {0, 0, 0},
                  Vector3 scale = {1, 1, 1}, std::shared_ptr<Mesh> mesh = nullptr) {
    GameObject* go = scene->CreateGameObject("Surface");
    go->transform()->localPosition = position;
    go->transform()->localScale = scale;
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh ? mesh : PointMesh(points));
    return go->AddComponent<Paintable>();
  }
  static const std::vector<Color32>& Uploaded(Paintable* p) { return p->mesh->mesh()->colors32; }
  // The colour of a vertex by its number in the mesh as given (the surface renumbers its copy).
  static Color32 At(Paintable* p, uint32_t original) { return p->vertColors[p->IndexOf(original)]; }
};

TEST_F(PaintableTest, CreationReadsTheVerticesOnceAndPaintsItsOwnCopy) {
  auto shared = PointMesh({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  Paintable* a = Make({}, {0, 0, 0}, {1, 1, 1}, shared);
  Paintable* b = Make({}, {0, 0, 0}, {1, 1, 1}, shared);
  EXPECT_EQ(a->TotalVertexCount, 3);
  EXPECT_EQ(a->vertColors, std::vector<Color32>(3, Color32(0, 0, 0, 0)));
  EXPECT_TRUE(Uploaded(a).empty());  // nothing is uploaded before the first change

  a->ApplyPaint({0, 0, 0}, 1, 2, Color(1, 0, 0, 1));
  EXPECT_EQ(Uploaded(a), a->vertColors);
  EXPECT_EQ(a->vertColors[0], Color32(255, 0, 0, 255));
  EXPECT_EQ(b->vertColors[0], Color32(0, 0, 0, 0));
  EXPECT_TRUE(Uploaded(b).empty());
  EXPECT_TRUE(shared->colors32.empty());
}

// The surface renumbers its own copy of the mesh so that near vertices lie together: the copy
// still draws the same faces with the same normals and colours, the shared mesh is untouched,
// and the two numberings map onto each other.
TEST_F(PaintableTest, RenumberingKeepsTheMeshAsDrawnAndMapsBothWays) {
  // A strip of quads whose vertices come in a scattered order, with normals and colours.
  auto shared = std::make_shared<Mesh>();
  const int columns = 40;
  std::vector<uint32_t> at(2 * columns);
  for (int k = 0; k < 2 * columns; ++k) at[size_t(k)] = uint32_t((k * 37) % (2 * columns));
  shared->vertices.resize(at.size());
  shared->normals.resize(at.size());
  shared->colors32.resize(at.size());
  for (int k = 0; k < 2 * columns; ++k) {
    const uint32_t i = at[size_t(k)];
    shared->vertices[i] = {float(k / 2), float(k % 2), 0};
    shared->normals[i] = glm::normalize(Vector3(float(k), 1, 2));
    shared->colors32[i] = Color32(uint8_t(k), 0, 0, 255);
  }
  for (int c = 0; c + 1 < columns; ++c) {
    const uint32_t a = at[size_t(2 * c)], b = at[size_t(2 * c + 1)], d = at[size_t(2 * c + 2)], e = at[size_t(2 * c + 3)];
    shared->triangles.insert(shared->triangles.end(), {a, d, b, b, d, e});
  }
  const auto before = shared->Clone();
  Paintable* p = Make({}, {0, 0, 0}, {1, 1, 1}, shared);
  const Mesh& own = *p->mesh->mesh();

  size_t moved = 0;
  for (uint32_t i = 0; i < at.size(); ++i) {
    const uint32_t o = p->OriginalIndex(i);
    ASSERT_LT(o, at.size());
    EXPECT_EQ(p->IndexOf(o), i);
    moved += o != i;
    EXPECT_EQ(p->verts[i], before->vertices[o]);
    EXPECT_EQ(own.vertices[i], before->vertices[o]);
    EXPECT_EQ(own.normals[i], before->normals[o]);
    EXPECT_EQ(own.colors32[i], before->colors32[o]);
  }
  EXPECT_GT(moved, 0u);
  ASSERT_EQ(own.triangles.size(), before->triangles.size());
  for (size_t t = 0; t < own.triangles.size(); ++t)
    EXPECT_EQ(own.vertices[own.triangles[t]], before->vertices[before->triangles[t]]) << "corner " << t;
  // Neighbours by position are neighbours in memory: a step in memory stays within a tile of
  // cells (eight cells of about 0.9 along the strip), and the long ones (from one row of a tile
  // to the next) come once per tile; the loaded order jumps all over.
  auto jumps = [](const std::vector<Vector3>& v, float far) {
    int k = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i) k += glm::distance(v[i], v[i + 1]) > far;
    return k;
  };
  EXPECT_EQ(jumps(p->verts.vector(), 8), 0);
  EXPECT_LE(jumps(p->verts.vector(), 2), columns / 7 + 1);
  EXPECT_GT(jumps(before->vertices, 8), 10);
  EXPECT_EQ(shared->vertices, before->vertices);
  EXPECT_EQ(shared->triangles, before->triangles);

  // A splash on the first column paints its two vertices, whatever they are called.
  p->ApplyPaint({0, 0.5f, 0}, 0.6f, 0.7f, Color(0, 1, 0, 1));
  for (int k = 0; k < 2 * columns; ++k)
    EXPECT_EQ(At(p, at[size_t(k)]).g, k < 2 ? 255 : 0) << "column " << k / 2;
}

struct SplashCase {
  const char* name;
  float distance;  // from the splash centre; inner radius 1, outer 2
  Color32 before;
  Color paint;
  Color32 after;
};

std::ostream& operator<<(std::ostream& os, const SplashCase& c) { return os << c.name; }

class SplashTest : public PaintableTest, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashTest, OneVertex) {
  const SplashCase& c = GetParam();
  Paintable* p = Make({{c.distance, 0, 0}});
  p->vertColors[0] = c.before;
  p->ApplyPaint({0, 0, 0}, 1, 2, c.paint);
  EXPECT_EQ(p->vertColors[0], c.after);
}

const Color kOpaque(1, 0.5f, 0.25f, 1);      // (255, 127, 63, 255)
const Color kTranslucent(1, 0.5f, 0.25f, 0.6f);  // alpha 153

INSTANTIATE_TEST_SUITE_P(
    Paintable, SplashTest,
    ::testing::Values(
        SplashCase{"centre", 0, {0, 0, 0, 0}, kOpaque, {255, 127, 63, 255}},
        SplashCase{"conversion truncates and clamps", 0, {0, 0, 0, 0}, Color(0.999f, 1.5f, -0.2f, 1),
                   {254, 255, 0, 255}},
        SplashCase{"inside the inner radius is full even for translucent paint", 0.99f, {0, 0, 0, 0},
                   kTranslucent, {255, 127, 63, 255}},
        SplashCase{"inner radius itself starts the ring at 255", 1, {0, 0, 0, 0}, kOpaque,
                   {255, 127, 63, 255}},
        SplashCase{"ring midway: 127.5 truncated", 1.5f, {0, 0, 0, 0}, kOpaque, {255, 127, 63, 127}},
        SplashCase{"ring near the edge: 25.5 truncated", 1.9f, {0, 0, 0, 0}, kOpaque,
                   {255, 127, 63, 25}},
        SplashCase{"ring over thinner paint: m wins", 1.5f, {0, 0, 255, 100}, kOpaque,
                   {255, 127, 63, 127}},
        SplashCase{"ring over paint as thick as m: m", 1.5f, {0, 0, 255, 127}, kOpaque,
                   {255, 127, 63, 127}},
        SplashCase{"ring over thicker paint: the paint's own alpha", 1.5f, {0, 0, 255, 200}, kOpaque,
                   {255, 127, 63, 255}},
        SplashCase{"ring over thicker paint, translucent paint: its alpha, not the old one", 1.5f,
                   {0, 0, 255, 200}, kTranslucent, {255, 127, 63, 153}},
        SplashCase{"ring over bare vertex, translucent paint: m", 1.5f, {0, 0, 0, 0}, kTranslucent,
                   {255, 127, 63, 127}},
        SplashCase{"outer edge of a bare vertex: colour with m = 0", 2, {0, 0, 0, 0}, kOpaque,
                   {255, 127, 63, 0}},
        SplashCase{"outer edge of a painted vertex: the paint's alpha", 2, {0, 0, 255, 50}, kOpaque,
                   {255, 127, 63, 255}},
        SplashCase{"outside: untouched", 2.01f, {0, 0, 255, 50}, kOpaque, {0, 0, 255, 50}}));

// A ring far thinner than the inner radius: the inner vertices' ring coverage is out of an
// int's range, and converting it unclamped is undefined (the sanitizer build stops on it).
// Five vertices: four at once and one alone.
TEST_F(PaintableTest, AHairlineRingStillPaintsTheInnerDiscFull) {
  Paintable* p = Make({{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {1.9f, 0, 0}});
  p->ApplyPaint({0, 0, 0}, 1.9999999f, 2, kOpaque);
  for (const Color32& c : p->vertColors) EXPECT_EQ(c, Color32(255, 127, 63, 255));
}

TEST_F(PaintableTest, TheSplashIsMeasuredInLocalUnitsAlongTheObjectsXAxis) {
  // Scaled twice along x: the world radii 1 and 2 become 0.5 and 1 in local units, in every
  // local direction.
  Paintable* p = Make({{0, 0.75f, 0}, {0, 1.5f, 0}, {0.4f, 0, 0}}, {10, 0, 0}, {2, 1, 1});
  p->ApplyPaint({10, 0, 0}, 1, 2, kOpaque);
  EXPECT_EQ(At(p, 0).a, 127);  // 255 - (0.75 - 0.5) * 255 / 0.5 = 127.5
  EXPECT_EQ(At(p, 1), Color32(0, 0, 0, 0));  // 1.5 world units away, but 1.5 local
  EXPECT_EQ(At(p, 2).a, 255);  // 0.8 world units away, 0.4 local: inside
}

struct CountCase {
  const char* name;
  Color target;
  int painted;
};

TEST_F(PaintableTest, CountsCoverTheWholeSurfaceWithAndWithoutATarget) {
  const std::vector<Color32> before = {
      {0, 0, 0, 0},        // painted red by the splash below
      {0, 0, 255, 255},    // opaque blue
      {255, 0, 0, 10},     // faint red
      {255, 0, 0, 0},      // red but bare
      {0, 255, 0, 1},      // faintest green
      {0, 0, 0, 0},
  };
  const CountCase cases[] = {
      {"no target: any paint counts", Color(0, 0, 0, 0), 4},
      {"red target: only red paint", Color(1, 0, 0, 1), 2},
      {"blue target: only blue paint", Color(0, 0, 1, 1), 1},
      {"translucent target still is a target", Color(0, 1, 0, 0.5f), 1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    Paintable* p = Make({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}});
    p->vertColors = before;
    p->SetTargetColor(c.target);
    p->ApplyPaint({0, 0, 0}, 1, 2, Color(1, 0, 0, 1));
    EXPECT_EQ(p->PaintedVertexCount, c.painted);
  }
}

struct FadeCase {
  const char* name;
  Color32 target;
  bool lock, force;
  Color32 from;
  float maxDelta;
  Color32 to;
  bool uploads;
};

std::ostream& operator<<(std::ostream& os, const FadeCase& c) { return os << c.name; }

class FadeTest : public PaintableTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeTest, OneFrame) {
  const FadeCase& c = GetParam();
  Paintable* p = Make({{0, 0, 0}});
  p->bgColor = {150, 150, 50, 0};
  p->targetColor32 = c.target;
  p->LockColor = c.lock;
  p->ForceEvaporation = c.force;
  p->evapSpeed = 10;
  p->vertColors[0] = c.from;
  uint64_t version = p->mesh->mesh()->ColorVersion();
  p->Fade(c.maxDelta / 10);
  EXPECT_EQ(p->vertColors[0], c.to);
  EXPECT_EQ(p->mesh->mesh()->ColorVersion() != version, c.uploads);
}

const Color32 kBlue(0, 0, 255, 255);

INSTANTIATE_TEST_SUITE_P(
    Paintable, FadeTest,
    ::testing::Values(
        // Background (150, 150, 50, 0): r rises, g falls, b is there, a falls.
        FadeCase{"below one step: rising gains nothing, falling loses one", kBlue, false, false,
                 {100, 200, 50, 200}, 0.5f, {100, 199, 50, 199}, true},
        FadeCase{"a few steps: truncated both ways", kBlue, false, false, {100, 200, 50, 200}, 2.5f,
                 {102, 197, 50, 197}, true},
        FadeCase{"closer than a step lands on the background and turns clear", kBlue, false, false,
                 {149, 151, 50, 200}, 2.5f, {150, 150, 50, 0}, true},
        FadeCase{"reaching the background clears even opaque paint at once", kBlue, false, false,
                 {150, 151, 50, 255}, 1, {150, 150, 50, 0}, true},
        FadeCase{"paint in the target colour stays", {100, 200, 50, 255}, false, false,
                 {100, 200, 50, 200}, 2.5f, {100, 200, 50, 200}, true},
        FadeCase{"forced fade moves paint in the target colour too", {100, 200, 50, 255}, false, true,
                 {100, 200, 50, 200}, 2.5f, {102, 197, 50, 197}, true},
        FadeCase{"locked surface fades toward its target", kBlue, true, false, {10, 10, 10, 100},
                 2.5f, {7, 7, 12, 102}, true},
        FadeCase{"bare vertex is left alone", kBlue, false, false, {100, 200, 50, 0}, 2.5f,
                 {100, 200, 50, 0}, true},
        FadeCase{"no target: nothing fades and nothing is uploaded", {0, 0, 255, 0}, false, false,
                 {100, 200, 50, 200}, 2.5f, {100, 200, 50, 200}, false},
        FadeCase{"no target but forced: fades toward the background", {0, 0, 0, 0}, false, true,
                 {100, 200, 50, 200}, 2.5f, {102, 197, 50, 197}, true}));

TEST_F(PaintableTest, FillCountsEveryVertexWhateverItsColour) {
  Paintable* p = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  p->SetTargetColor(Color(1, 0, 0, 1));
  p->Fill({0, 0, 255, 255});
  EXPECT_EQ(p->PaintedVertexCount, 4);
  EXPECT_EQ(p->vertColors, std::vector<Color32>(4, Color32(0, 0, 255, 255)));
  EXPECT_EQ(Uploaded(p), p->vertColors);
}

TEST_F(PaintableTest, RetargetingRecoloursOnlyPaintInTheOldTargetColour) {
  Paintable* p = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  p->SetTargetColor(Color(1, 0, 0, 1));
  p->vertColors = {{255, 0, 0, 100}, {0, 0, 255, 255}, {255, 0, 0, 0}};
  p->UpdateTargetAndVertexColors({0, 255, 0, 255});
  EXPECT_EQ(p->vertColors, (std::vector<Color32>{{0, 255, 0, 100}, {0, 0, 255, 255}, {0, 255, 0, 0}}));
  EXPECT_EQ(p->targetColor32, Color32(0, 255, 0, 255));
  EXPECT_EQ(Uploaded(p), p->vertColors);

  // A filled surface stays complete in the new colour: a splash elsewhere recounts it whole.
  Paintable* filled = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  filled->SetTargetColor(Color(1, 0, 0, 1));
  filled->Fill({255, 0, 0, 255});
  filled->UpdateTargetAndVertexColors({0, 255, 0, 255});
  EXPECT_EQ(filled->vertColors, std::vector<Color32>(3, Color32(0, 255, 0, 255)));
  filled->ApplyPaint({100, 0, 0}, 1, 2, Color(1, 0, 0, 1));
  EXPECT_EQ(filled->PaintedVertexCount, 3);
}

TEST_F(PaintableTest, ANewBackgroundReachesBareVerticesOnlyAndPaintFadesTowardIt) {
  Paintable* p = Make({{0, 0, 0}, {10, 0, 0}, {1.5f, 0, 0}});
  p->SetBGColor(Color(1, 1, 1, 1));
  EXPECT_EQ(p->vertColors, std::vector<Color32>(3, Color32(255, 255, 255, 0)));
  p->SetTargetColor(Color(0, 1, 0, 1));
  p->ApplyPaint({0, 0, 0}, 1, 2, Color(1, 0, 0, 1));
  const Color32 ring = At(p, 2);

  p->SetBGColor(Color(0, 0, 1, 1));
  EXPECT_EQ(p->bgColor, Color32(0, 0, 255, 0));
  EXPECT_EQ(At(p, 0), Color32(255, 0, 0, 255));
  EXPECT_EQ(At(p, 1), Color32(0, 0, 255, 0));
  EXPECT_EQ(At(p, 2), ring);
  EXPECT_EQ(Uploaded(p), p->vertColors);

  p->evapSpeed = 5;
  p->Fade(1);
  EXPECT_EQ(At(p, 0), Color32(250, 0, 5, 250));
}

}  // namespace
