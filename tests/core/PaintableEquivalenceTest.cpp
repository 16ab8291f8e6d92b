#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Paintable.h"
#include "engine/assets/Resources.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "tests/core/LiteralPaint.h"

using namespace Engine;

namespace {

// Colours chosen so that matches happen often: the default background's white, opaque and
// translucent paint, paint as bare as the background, and "no target".
const Color kPalette[] = {
    {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},       {1, 0, 0, 0.6f},
    {0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0},            {0.2f, 0.9f, 0.4f, 1}};

struct Harness {
  Paintable* p = nullptr;
  std::unique_ptr<LiteralPaint> ref;
  uint64_t firstVersion = 0;
  std::mt19937 rng;

  explicit Harness(uint32_t seed) : rng(seed) {}

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool Chance(float q) { return Uniform(0, 1) < q; }
  Color AnyColor() { return kPalette[Pick(int(std::size(kPalette)))]; }

  const std::shared_ptr<Mesh>& Own() { return p->mesh->mesh(); }

  // What a renderer holds that sends only the parts the surface noted as changed: after every
  // step it must be what the mesh holds.
  std::vector<Color32> gpu;
  uint64_t gpuVersion = 0;
  void TakeLikeTheRenderer() {
    Mesh& m = *Own();
    if (m.ColorVersion() == gpuVersion) return;
    if (m.ColorsWhollyDirty() || m.ColorsTakenAt() != gpuVersion || gpu.size() != m.colors32.size()) {
      gpu = m.colors32;
    } else {
      const size_t chunk = Mesh::kColorChunk;
      for (uint32_t c : m.DirtyColorChunks())
        for (size_t i = c * chunk; i < std::min(gpu.size(), (c + 1) * chunk); ++i) gpu[i] = m.colors32[i];
    }
    m.ColorsTaken();
    gpuVersion = m.ColorVersion();
  }

  // One random operation on both surfaces; returns its name for the failure message.
  std::string Step(float extent) {
    const int op = Pick(100);
    if (op < 40) {
      // A splash near the surface (or, now and then, far off or covering all of it).
      size_t v = size_t(Pick(int(ref->verts.size())));
      Vector3 at = p->transform()->TransformPoint(ref->verts[v]) +
                   Vector3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)) * (extent * 0.05f);
      float outer = extent * (Chance(0.05f) ? Uniform(1, 3) : Uniform(0.005f, 0.12f));
      if (Chance(0.03f)) at += Vector3(extent * 10, 0, 0);
      float inner = Chance(0.1f) ? 0 : Chance(0.1f) ? outer : outer * Uniform(0, 1);
      Color c = AnyColor();
      p->ApplyPaint(at, inner, outer, c);
      ref->ApplyPaint(p->transform()->worldToLocalMatrix(), at, inner, outer, c);
      return "splash";
    }
    if (op < 65) {
      // Game frames, long ones, and frames whose move rounds differently at different byte
      // values (tiny, just below a whole step) or goes backwards.
      float dt = std::vector<float>{0.004f, 1.0f / 60, 0.02f, 0.1f, 0.5f, 1e-7f, 0.0249999f, 0, -0.01f}[size_t(Pick(9))];
      p->Fade(dt);
      ref->Fade(dt);
      return "fade";
    }
    if (op < 68) {
      Color32 c = AnyColor().ToColor32();
      p->Fill(c);
      ref->Fill(c);
      return "fill";
    }
    if (op < 73) {
      Color32 c = AnyColor().ToColor32();
      p->UpdateTargetAndVertexColors(c);
      ref->UpdateTargetAndVertexColors(c);
      return "recolour";
    }
    if (op < 78) {
      Color c = AnyColor();
      p->SetTargetColor(c);
      ref->targetColor32 = c.ToColor32();
      return "target";
    }
    if (op < 81) {
      // Written directly, as the level does for free painting.
      Color32 c = Chance(0.5f) ? Color32(0, 0, 0, 0) : AnyColor().ToColor32();
      p->targetColor32 = c;
      ref->targetColor32 = c;
      return "target written";
    }
    if (op < 86) {
      Color c = AnyColor();
      p->SetBGColor(c);
      ref->SetBGColor(c);
      return "background";
    }
    if (op < 90) {
      p->LockColor = ref->LockColor = !ref->LockColor;
      return "lock";
    }
    if (op < 94) {
      p->ForceEvaporation = ref->ForceEvaporation = !ref->ForceEvaporation;
      return "force";
    }
    if (op < 96) {
      p->evapSpeed = ref->evapSpeed = std::vector<float>{0, 3, 40, 90, 255}[size_t(Pick(5))];
      return "speed";
    }
    // Colours written straight into the array, by the loaded mesh's vertex numbers.
    for (int k = Pick(20); k >= 0; --k) {
      size_t v = size_t(Pick(int(ref->verts.size())));
      Color32 c = AnyColor().ToColor32();
      p->vertColors[p->IndexOf(uint32_t(v))] = c;
      ref->vertColors[v] = c;
    }
    return "colours written";
  }

  // The reference keeps the loaded mesh's vertex numbers; the surface is compared through
  // its own numbering.
  ::testing::AssertionResult Same() {
    const std::vector<Color32>& got = p->vertColors;
    if (got.size() != ref->vertColors.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
      if (!(got[p->IndexOf(uint32_t(i))] == ref->vertColors[i]))
        return ::testing::AssertionFailure() << "vertex " << i << " differs";
    if (p->PaintedVertexCount != ref->PaintedVertexCount)
      return ::testing::AssertionFailure()
             << "painted " << p->PaintedVertexCount << " instead of " << ref->PaintedVertexCount;
    if (Own()->ColorVersion() - firstVersion != uint64_t(ref->uploads))
      return ::testing::AssertionFailure() << "uploads differ";
    const std::vector<Color32>& shown = Own()->colors32;
    if (shown.size() != ref->uploaded.size()) return ::testing::AssertionFailure() << "the mesh shows other colours";
    TakeLikeTheRenderer();
    if (gpu != shown) return ::testing::AssertionFailure() << "the parts sent to the GPU miss a change";
    for (size_t i = 0; i < shown.size(); ++i)
      if (!(shown[p->IndexOf(uint32_t(i))] == ref->uploaded[i]))
        return ::testing::AssertionFailure() << "the mesh shows other colours at vertex " << i;
    return ::testing::AssertionSuccess();
  }
};

// Thousands of random splashes, fades, fills, recolourings and background changes on a shipped
// mesh under a rotated, unevenly scaled transform: every vertex, the count and every upload
// match the plain algorithm after every step. The surface renumbers its copy of the mesh into
// its own order, except in the last run, where the mesh was handed to the filter as its own
// (it keeps its numbers, and the splash goes through the sorted copy of the positions).
// Run with the wide kernels (where the processor has them) and with the narrow ones.
class PaintableEquivalence : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { Paintable::allowWideKernels = GetParam(); }
  void TearDown() override { Paintable::allowWideKernels = true; }
};

TEST_P(PaintableEquivalence, RandomSequencesMatchThePlainAlgorithmStepByStep) {
  auto mesh = Resources::Load<Mesh>("models/Tree.glb#Leaves");
  ASSERT_TRUE(mesh);
  ASSERT_GT(mesh->vertexCount(), 1000);
  Bounds b = mesh->bounds();
  const float extent = glm::length(b.size()) * 1.4f;

  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Time::Reset();
    Scene scene;
    Harness h(seed);
    GameObject* go = scene.CreateGameObject("Leaves");
    go->transform()->localPosition = {3, -1, 2};
    go->transform()->SetLocalEulerAngles({20, 35, -10});
    go->transform()->localScale = {1.4f, 0.8f, 1.1f};
    const bool kept = seed == 3;
    if (kept)
      go->AddComponent<MeshFilter>()->SetMesh(mesh->Clone());
    else
      go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    h.p = go->AddComponent<Paintable>();
    h.p->evapSpeed = 40;
    size_t moved = 0;
    for (size_t i = 0; i < mesh->vertices.size(); ++i) moved += h.p->OriginalIndex(i) != i;
    EXPECT_EQ(moved == 0, kept);
    h.ref = std::make_unique<LiteralPaint>(mesh->vertices);
    h.ref->evapSpeed = 40;
    h.firstVersion = h.Own()->ColorVersion();

    // The game's start: a background, then a target.
    h.p->SetBGColor(Color(1, 1, 1, 1));
    h.ref->SetBGColor(Color(1, 1, 1, 1));
    h.p->SetTargetColor(kPalette[0]);
    h.ref->targetColor32 = kPalette[0].ToColor32();
    ASSERT_TRUE(h.Same());
    for (int step = 0; step < 3000; ++step) {
      std::string op = h.Step(extent);
      ASSERT_TRUE(h.Same()) << "after step " << step << ": " << op;
    }
  }
}

// Splashes across the whole surface fill the fade list; the fade empties it again as paint
// dries back to the background (a block that stopped is dropped by the next pass that finds
// it idle), and a surface with nothing left to fade visits nothing.
TEST_P(PaintableEquivalence, TheFadeVisitsOnlyPaintThatCanStillMove) {
  auto mesh = Resources::Load<Mesh>("models/Tree.glb#Leaves");
  Time::Reset();
  Scene scene;
  GameObject* go = scene.CreateGameObject("Leaves");
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  Paintable* p = go->AddComponent<Paintable>();
  p->evapSpeed = 255;
  p->SetTargetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(p->FadingVertexCount(), 0u);
  p->ApplyPaint({0, 0, 0}, 100, 100, Color(0, 0, 1, 1));  // covers everything in blue
  EXPECT_EQ(p->FadingVertexCount(), size_t(p->TotalVertexCount));
  p->Fade(0.5f);
  EXPECT_EQ(p->FadingVertexCount(), size_t(p->TotalVertexCount));
  p->Fade(1);
  EXPECT_EQ(p->vertColors, std::vector<Color32>(p->vertColors.size(), Color32(255, 255, 255, 0)));
  p->Fade(1);
  EXPECT_EQ(p->FadingVertexCount(), 0u);
  EXPECT_EQ(p->vertColors, std::vector<Color32>(p->vertColors.size(), Color32(255, 255, 255, 0)));

  // Paint in the target colour stays and never enters the list.
  p->ApplyPaint({0, 0, 0}, 100, 100, Color(1, 0, 0, 1));
  EXPECT_EQ(p->FadingVertexCount(), 0u);
  EXPECT_EQ(p->PaintedVertexCount, p->TotalVertexCount);
}

// The splash's fall-off right where its coverage changes step: for every step, the vertices
// sit a few representable distances either side of the plain algorithm's own change (found by
// bisection), where a fall-off computed any other way would truncate to the neighbouring step.
// Each must take the plain algorithm's bytes, for rings of every shape (the game's, thin,
// hairline, none, no inner disc) and a scaled surface.
TEST_P(PaintableEquivalence, TheFallOffMatchesThePlainAlgorithmAtEveryStep) {
  struct Ring {
    const char* name;
    float inner, outer, scale;
  };
  const Ring rings[] = {{"half", 0.5f, 1, 1},         {"thin", 0.97f, 1, 1},   {"hairline", 1.9999999f, 2, 1},
                        {"no ring", 1, 1, 1},          {"no inner disc", 0, 1, 1}, {"scaled", 0.3f, 0.7f, 2.5f}};
  // Along x, and along a slant where all three coordinates count: a distance rounded in any
  // other way (a fused multiply-add) moves vertices across steps there.
  const Vector3 directions[] = {{1, 0, 0}, {0.48f, -0.6f, 0.64f}};
  for (const Ring& r : rings)
    for (const Vector3& dir : directions) {
      SCOPED_TRACE(std::string(r.name) + (dir.y != 0 ? ", slanted" : ""));
      Time::Reset();
      Scene scene;
      GameObject* go = scene.CreateGameObject("Line");
      go->transform()->localScale = Vector3(r.scale);
      const Matrix4x4 toLocal = go->transform()->worldToLocalMatrix();
      const float R = glm::length(Vector3(toLocal * Vector4(r.outer, 0, 0, 0)));
      const float h = R * r.inner / r.outer, ring = R - h;
      auto at = [&](float t) { return Vector3(t * dir.x, t * dir.y, t * dir.z); };
      // The plain fall-off of a vertex at t along the direction.
      auto step = [&](float t) {
        const Vector3 v = at(t);
        const float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
        if (d2 < h * h) return 255;
        const float mf = ring > 0 ? 255.0f - (std::sqrt(d2) - h) * 255.0f / ring : 0.0f;
        return int(std::min(std::max(mf, 0.0f), 255.0f));
      };
      std::vector<Vector3> points;
      for (int k = 1; k <= 255; ++k) {
        // The smallest distance whose step is below k, by bisection on the floats' bits.
        uint32_t lo = std::bit_cast<uint32_t>(0.0f), hi = std::bit_cast<uint32_t>(R * 1.01f);
        if (step(std::bit_cast<float>(hi)) >= k) continue;
        while (hi - lo > 1) {
          const uint32_t mid = lo + (hi - lo) / 2;
          (step(std::bit_cast<float>(mid)) < k ? hi : lo) = mid;
        }
        for (int off = -4; off <= 4; ++off) points.push_back(at(std::bit_cast<float>(uint32_t(int64_t(hi) + off))));
      }
      points.push_back(at(R));
      points.push_back(at(std::nextafter(R, 2 * R)));
      auto mesh = std::make_shared<Mesh>();
      mesh->vertices = points;
      go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
      Paintable* p = go->AddComponent<Paintable>();
      LiteralPaint ref(points);
      // Old coverage of every kind, thinner and thicker than the ring gives.
      for (size_t i = 0; i < points.size(); ++i) {
        const Color32 c(0, 0, 255, uint8_t(i * 37 % 256));
        ref.vertColors[i] = c;
        p->vertColors[p->IndexOf(uint32_t(i))] = c;
      }
      for (const Color& paint : {Color(1, 0, 0, 1), Color(0, 1, 0, 0.6f)}) {
        p->ApplyPaint({0, 0, 0}, r.inner, r.outer, paint);
        ref.ApplyPaint(toLocal, {0, 0, 0}, r.inner, r.outer, paint);
        int wrong = 0;
        for (size_t i = 0; i < points.size(); ++i) {
          const Color32 got = p->vertColors[p->IndexOf(uint32_t(i))];
          if (!(got == ref.vertColors[i]) && ++wrong <= 3)
            ADD_FAILURE() << "vertex at " << points[i].x << ", " << points[i].y << ", " << points[i].z
                          << ": alpha " << int(got.a) << " instead of " << int(ref.vertColors[i].a);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(p->PaintedVertexCount, ref.PaintedVertexCount);
      }
    }
}

// Cells that lie wholly inside the inner radius are painted without a distance test. Around
// the inner sphere's edge, where cells straddle it, vertices a hair inside and a hair outside
// must still take the plain algorithm's bytes (full coverage inside, the fall-off outside).
TEST_P(PaintableEquivalence, VerticesAtTheInnerEdgeMatchThePlainAlgorithm) {
  const Vector3 centre(0.03f, -0.02f, 0.01f);
  const float inner = 0.5f, outer = 0.8f;
  // A thin slab of scattered points, like a surface seen up close, with rings just inside and
  // just outside the inner radius, as close as a few parts in a million.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<Vector3> points;
  for (int i = 0; i < 40000; ++i) points.emplace_back(3 * u(rng), 3 * u(rng), 0.1f * u(rng));
  for (float off : {-1e-2f, -1e-3f, -1e-5f, -1e-6f, 1e-6f, 1e-5f, 1e-3f, 1e-2f})
    for (int i = 0; i < 400; ++i) {
      const Vector3 d = glm::normalize(Vector3(u(rng), u(rng), 0.1f * u(rng)));
      points.push_back(centre + d * (inner * (1 + off)));
    }
  Time::Reset();
  Scene scene;
  GameObject* go = scene.CreateGameObject("Cloud");
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = points;
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  Harness h(1);
  h.p = go->AddComponent<Paintable>();
  h.ref = std::make_unique<LiteralPaint>(points);
  h.firstVersion = h.Own()->ColorVersion();
  h.p->SetTargetColor(kPalette[0]);
  h.ref->targetColor32 = kPalette[0].ToColor32();
  const Matrix4x4 identity(1);
  // Old coverage of every kind first, then splashes centred on and beside the shells.
  h.p->ApplyPaint(centre, 0.1f, 3, kPalette[4]);
  h.ref->ApplyPaint(identity, centre, 0.1f, 3, kPalette[4]);
  ASSERT_TRUE(h.Same());
  // The last splashes have the inner radius beyond the outer one: nothing past the outer
  // radius is painted, however far the inner one reaches.
  const Vector3 shifts[] = {{0, 0, 0}, {0.013f, 0, 0}, {0, -0.021f, 0.007f}, {0.3f, 0.2f, -0.1f}};
  int step = 0;
  for (const auto& [in, out] : {std::pair{inner, outer}, std::pair{outer, inner}})
    for (const Vector3& shift : shifts)
      for (const Color& c : {kPalette[0], kPalette[2], kPalette[4]}) {
        h.p->ApplyPaint(centre + shift, in, out, c);
        h.ref->ApplyPaint(identity, centre + shift, in, out, c);
        ASSERT_TRUE(h.Same()) << "splash " << step;
        ++step;
      }
}

INSTANTIATE_TEST_SUITE_P(Kernels, PaintableEquivalence, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

}  // namespace
