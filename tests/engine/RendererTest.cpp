// The OpenGL renderer, offscreen on the machine's GL (Mesa's software rasteriser in CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Png.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

constexpr Color32 kPaint{200, 30, 40, 255};
const Color kUnpainted{0.2f, 0.6f, 0.8f, 1};

// Three strips side by side at z = 0, facing -z (towards the camera), each with its own
// vertices so their colours do not blend: left, middle and right.
std::shared_ptr<Mesh> StripsMesh() {
  auto m = std::make_shared<Mesh>();
  m->name = "Strips";
  for (int s = 0; s < 3; ++s) {
    float x0 = -3.0f + 2.0f * float(s), x1 = x0 + 2.0f;
    uint32_t b = uint32_t(m->vertices.size());
    m->vertices.insert(m->vertices.end(), {{x0, -1, 0}, {x1, -1, 0}, {x1, 1, 0}, {x0, 1, 0}});
    m->normals.insert(m->normals.end(), 4, Vector3(0, 0, -1));
    m->triangles.insert(m->triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  return m;
}

// What a paint surface does: per-vertex colours, alpha for how much paint is on.
void PaintStrips(Mesh& m, Color32 left, Color32 middle, Color32 right) {
  std::vector<Color32> c;
  for (Color32 s : {left, middle, right}) c.insert(c.end(), 4, s);
  m.SetColors32(c);
}

void ExpectColor(Color32 got, Color want, int tolerance = 3) {
  Color32 w = want.ToColor32();
  EXPECT_NEAR(got.r, w.r, tolerance);
  EXPECT_NEAR(got.g, w.g, tolerance);
  EXPECT_NEAR(got.b, w.b, tolerance);
}

class Renderer : public ::testing::Test {
protected:
  void SetUp() override {
    // CI has Mesa's software rasteriser; a machine with no GL at all should say so, not pass.
    ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
    Time::Reset();
    Screen::Reset();
    GLRenderer::SetAmbientLight(Color(0, 0, 0, 1));
    target = std::make_shared<RenderTexture>(64, 32, 24);
  }
  void TearDown() override {
    Screen::Reset();
    GLRenderer::SetAmbientLight(ambient);
  }

  Camera* MakeCamera(const std::string& name = "Cam", const Vector3& pos = {0, 0, -5}) {
    auto* go = scene.CreateGameObject(name);
    go->transform()->SetPosition(pos);
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 0, 1);
    cam->targetTexture = target;
    return cam;
  }
  // A light shining straight at the strips (full Lambert), rotated by `yaw` degrees.
  Light* MakeLight(float yaw = 0) {
    auto* go = scene.CreateGameObject("Light");
    go->transform()->SetEulerAngles({0, yaw, 0});
    return go->AddComponent<Light>();
  }
  MeshFilter* MakeStrips(const Vector3& pos = {0, 0, 0}, int layer = 0) {
    auto* go = scene.CreateGameObject("Strips");
    go->layer = layer;
    go->transform()->SetPosition(pos);
    auto* f = go->AddComponent<MeshFilter>();
    f->SetMesh(StripsMesh());
    auto* r = go->AddComponent<MeshRenderer>();
    auto mat = std::make_shared<Material>("VertexPaint");
    mat->SetColor(kUnpainted);
    r->SetSharedMaterial(mat);
    return f;
  }
  Color32 Pixel(Camera* cam, const Vector3& world) {
    Vector3 p = cam->WorldToScreenPoint(world);
    std::vector<Color32> px;
    int w = 0, h = 0;
    EXPECT_TRUE(GLRenderer::ReadPixels(cam->targetTexture.get(), int(p.x), int(p.y), 1, 1, px, w, h));
    return px.empty() ? Color32() : px[0];
  }

  Color ambient = GLRenderer::AmbientLight();
  Scene scene;
  std::shared_ptr<RenderTexture> target;
};

TEST_F(Renderer, PaintCoversTheUnpaintedLookInProportionToItsAlpha) {
  Camera* cam = MakeCamera();
  MakeLight();
  MeshFilter* f = MakeStrips();
  PaintStrips(*f->mesh(), kPaint, Color32(kPaint.r, kPaint.g, kPaint.b, 128), Color32(0, 0, 0, 0));
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  ExpectColor(Pixel(cam, {-2, 0, 0}), kPaint.ToColor());
  ExpectColor(Pixel(cam, {0, 0, 0}), Color::Lerp(kUnpainted, kPaint.ToColor(), 128 / 255.0f));
  ExpectColor(Pixel(cam, {2, 0, 0}), kUnpainted);
  ExpectColor(Pixel(cam, {0, 2.5f, 0}), Color(0, 0, 0));  // background beyond the surface
}

TEST_F(Renderer, LambertPlusAmbientAndUnlitMaterials) {
  Camera* cam = MakeCamera();
  Light* light = MakeLight(60);  // cos 60° = half of the light reaches the surface
  light->intensity = 0.8f;
  GLRenderer::SetAmbientLight(Color(0.35f, 0.35f, 0.35f, 1));
  MeshFilter* f = MakeStrips();
  PaintStrips(*f->mesh(), kPaint, Color32(0, 0, 0, 0), Color32(0, 0, 0, 0));
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  ExpectColor(Pixel(cam, {-2, 0, 0}), kPaint.ToColor() * 0.75f);
  ExpectColor(Pixel(cam, {2, 0, 0}), kUnpainted * 0.75f);

  f->GetComponent<MeshRenderer>()->material()->SetShaderName("Unlit");
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  ExpectColor(Pixel(cam, {2, 0, 0}), kUnpainted);
}

// Faces turned from the key light still get the sky and the ground: a face looking sideways
// gets half of each, so nothing in the light's shadow goes black.
TEST_F(Renderer, LightsAmbientBlendSkyAndGroundByFacing) {
  Camera* cam = MakeCamera();
  Light* light = MakeLight(90);  // grazing: no direct light on the strips
  light->ambientSky = Color(0.7f, 0.7f, 0.7f, 1);
  light->ambientGround = Color(0.3f, 0.3f, 0.3f, 1);
  MeshFilter* f = MakeStrips();
  PaintStrips(*f->mesh(), kPaint, Color32(0, 0, 0, 0), Color32(0, 0, 0, 0));
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  ExpectColor(Pixel(cam, {-2, 0, 0}), kPaint.ToColor() * 0.5f);
  // Tipped back to face the sky a little more, the same strips get brighter.
  f->transform()->SetEulerAngles({40, 0, 0});
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  const float up = 0.5f + 0.5f * std::sin(40 * 3.14159265f / 180);
  ExpectColor(Pixel(cam, {-2, 0, 0}), kPaint.ToColor() * (0.3f + 0.4f * up));
}

TEST_F(Renderer, BuffersGoUpOnlyWhenTheMeshVersionsMove) {
  Camera* cam = MakeCamera();
  MeshFilter* f = MakeStrips();
  auto& s = GLRenderer::stats();
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  uint64_t geometry = s.geometryUploads, colors = s.colorUploads;
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.geometryUploads, geometry);
  EXPECT_EQ(s.colorUploads, colors);

  // Colours written in place show only once marked.
  f->mesh()->colors32.assign(12, kPaint);
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  ExpectColor(Pixel(cam, {2, 0, 0}), kUnpainted);
  f->mesh()->MarkColorsDirty();
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.geometryUploads, geometry);
  EXPECT_EQ(s.colorUploads, colors + 1);
  ExpectColor(Pixel(cam, {2, 0, 0}), kPaint.ToColor());

  for (auto& v : f->mesh()->vertices) v.y += 5;  // moved out of view
  f->mesh()->MarkGeometryDirty();
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.geometryUploads, geometry + 1);
  ExpectColor(Pixel(cam, {2, 0, 0}), Color(0, 0, 0));
}

// The three strips with each strip's four vertices at the start of a chunk of its own (the rest
// of each chunk unused), so that a strip's colours can be sent alone.
std::shared_ptr<Mesh> ChunkedStripsMesh() {
  auto strips = StripsMesh();
  auto m = std::make_shared<Mesh>();
  m->name = "ChunkedStrips";
  const uint32_t chunk = uint32_t(Mesh::kColorChunk);
  m->vertices.assign(3 * chunk, Vector3(0));
  m->normals.assign(3 * chunk, Vector3(0, 0, -1));
  for (uint32_t s = 0; s < 3; ++s)
    for (uint32_t k = 0; k < 4; ++k) m->vertices[s * chunk + k] = strips->vertices[s * 4 + k];
  for (uint32_t i : strips->triangles) m->triangles.push_back(i / 4 * chunk + i % 4);
  return m;
}

// Colours noted as changed in parts go up as those parts alone (what a paint splash does);
// writes in place that were not noted stay off the GPU until the whole array is marked.
TEST_F(Renderer, ColoursNotedInPartsGoUpAsThosePartsAlone) {
  Camera* cam = MakeCamera();
  MeshFilter* f = MakeStrips();
  f->SetMesh(ChunkedStripsMesh());
  Mesh& m = *f->mesh();
  const size_t chunk = Mesh::kColorChunk, n = m.vertices.size();
  const auto& s = GLRenderer::stats();
  m.SetColors32(std::vector<Color32>(n, Color32(0, 0, 0, 0)));
  uint64_t bytes = s.colorBytes;
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.colorBytes - bytes, n * 4);

  const Color32 blue(0, 0, 255, 255);
  auto strip = [&](size_t k) { return m.colors32.begin() + long(k * chunk); };
  std::fill(m.colors32.begin(), m.colors32.end(), kPaint);  // all three written...
  m.NoteColorsDirty(chunk + 1, 2);                          // ...the middle one noted
  m.ColorsChanged();
  bytes = s.colorBytes;
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.colorBytes - bytes, chunk * 4);
  ExpectColor(Pixel(cam, {0, 0, 0}), kPaint.ToColor());
  ExpectColor(Pixel(cam, {-2, 0, 0}), kUnpainted);
  ExpectColor(Pixel(cam, {2, 0, 0}), kUnpainted);

  // Two parts apart: two calls, each its own chunk.
  std::fill(strip(0), strip(1), blue);
  std::fill(strip(2), m.colors32.end(), blue);
  m.NoteColorsDirty(0, 4);
  m.NoteColorsDirty(2 * chunk, 4);
  m.ColorsChanged();
  bytes = s.colorBytes;
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.colorBytes - bytes, 2 * chunk * 4);
  ExpectColor(Pixel(cam, {-2, 0, 0}), blue.ToColor());
  ExpectColor(Pixel(cam, {0, 0, 0}), kPaint.ToColor());
  ExpectColor(Pixel(cam, {2, 0, 0}), blue.ToColor());

  // Nothing noted and nothing changed: nothing sent. More than half noted: all of it at once.
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.colorBytes - bytes, 2 * chunk * 4);
  std::fill(m.colors32.begin(), m.colors32.end(), Color32(0, 0, 0, 0));
  for (size_t k = 0; k < 3; ++k) m.NoteColorsDirty(k * chunk, 1);
  EXPECT_TRUE(m.ColorsWhollyDirty());
  m.ColorsChanged();
  bytes = s.colorBytes;
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.colorBytes - bytes, n * 4);
  ExpectColor(Pixel(cam, {0, 0, 0}), kUnpainted);

  // The geometry changing sends the colours whole again, whatever was noted.
  m.colors32[chunk] = kPaint;
  m.NoteColorsDirty(chunk, 1);
  m.MarkGeometryDirty();
  bytes = s.colorBytes;
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(s.colorBytes - bytes, n * 4);
}

TEST_F(Renderer, BrokenMeshIsSkippedWithAWarning) {
  MakeCamera();
  MeshFilter* f = MakeStrips();
  f->mesh()->triangles.back() = 99;
  f->mesh()->MarkGeometryDirty();
  LogCapture cap;
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(GLRenderer::stats().meshesDrawn, 0);
  EXPECT_TRUE(cap.Contains("Strips", LogLevel::Warning));
}

// A first camera draws the near strips over blue; a second one, later by depth though made
// first, sees only the far strips on layer 9 and clears as the case says.
TEST_F(Renderer, CamerasDrawInDepthOrderWithTheirClearModes) {
  struct Case {
    CameraClearFlags flags;
    Color corner;  // outside both surfaces
    Color centre;  // near strips in front of the far ones
  };
  const Color blue(0, 0, 1), green(0, 1, 0);
  const Case cases[] = {
      {CameraClearFlags::SolidColor, green, kUnpainted},  // everything cleared: only the far strips
      {CameraClearFlags::Depth, blue, kUnpainted},        // colours kept, far strips drawn over
      {CameraClearFlags::Nothing, blue, Color(1, 1, 1)},  // depth kept: far strips hidden
  };
  for (const Case& c : cases) {
    scene.Clear();
    Camera* second = MakeCamera("Second");
    second->depth = 1;
    second->clearFlags = c.flags;
    second->backgroundColor = green;
    second->cullingMask = 1 << 9;
    Camera* first = MakeCamera("First");
    first->backgroundColor = blue;
    first->cullingMask = ~(1 << 9);
    MeshFilter* near = MakeStrips({0, 0, 0});
    near->GetComponent<MeshRenderer>()->material()->SetColor(Color::White());
    MakeStrips({0, 0, 1}, 9);
    ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
    SCOPED_TRACE(int(c.flags));
    ExpectColor(Pixel(first, {0, 2.5f, 0}), c.corner);
    ExpectColor(Pixel(first, {0, 0, 0}), c.centre);
  }
}

TEST_F(Renderer, OnlyVisibleLayersEnabledRenderersAndActiveObjectsAreDrawn) {
  Camera* cam = MakeCamera();
  MeshFilter* f = MakeStrips({0, 0, 0}, 5);
  auto* r = f->GetComponent<MeshRenderer>();
  struct Case {
    int32_t mask;
    bool rendererOn, objectOn, drawn;
  };
  const Case cases[] = {
      {-1, true, true, true},        {1 << 5, true, true, true}, {~(1 << 5), true, true, false},
      {-1, false, true, false},      {-1, true, false, false},
  };
  for (const Case& c : cases) {
    cam->cullingMask = c.mask;
    r->SetEnabled(c.rendererOn);
    f->gameObject()->SetActive(c.objectOn);
    ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
    EXPECT_EQ(GLRenderer::stats().meshesDrawn, c.drawn ? 1 : 0) << c.mask << c.rendererOn << c.objectOn;
    ExpectColor(Pixel(cam, {2, 0, 0}), c.drawn ? kUnpainted : Color(0, 0, 0));
  }
}

TEST_F(Renderer, RenderTargetRoundTripThroughATextureAndPng) {
  target->SetSize(48, 40);
  Camera* cam = MakeCamera();
  cam->backgroundColor = Color(1, 1, 1, 0);  // transparent white, as snapshots use
  PaintStrips(*MakeStrips()->mesh(), kPaint, Color32(0, 0, 0, 0), Color32(0, 0, 0, 0));
  cam->Render();

  Texture2D capture(48, 40);
  ASSERT_TRUE(capture.ReadPixels(target.get(), 0, 0, 48, 40, 0, 0));
  Vector3 left = cam->WorldToScreenPoint({-2, 0, 0});
  EXPECT_EQ(capture.GetPixel32(int(left.x), int(left.y)).a, 255);
  ExpectColor(capture.GetPixel32(int(left.x), int(left.y)), kPaint.ToColor());
  EXPECT_EQ(capture.GetPixel32(0, 39).a, 0);  // background corner

  Texture2D back;
  ASSERT_TRUE(back.LoadImage(capture.EncodeToPNG()));
  EXPECT_EQ(back.width(), 48);
  EXPECT_EQ(back.height(), 40);
  EXPECT_EQ(back.GetPixels32(), capture.GetPixels32());

  // Clipped reads: a rectangle half off the target lands at the matching place.
  Texture2D part(4, 4);
  ASSERT_TRUE(part.ReadPixels(target.get(), -2, -2, 4, 4, 0, 0));
  EXPECT_EQ(part.GetPixel32(2, 2).r, capture.GetPixel32(0, 0).r);
  EXPECT_EQ(part.GetPixel32(0, 0).a, 0);  // untouched
}

TEST_F(Renderer, ScreenImageHasTheScreenSizeAndBecomesAScreenshot) {
  Screen::SetSize(40, 30);
  Camera* cam = MakeCamera();
  cam->targetTexture = nullptr;
  cam->backgroundColor = Color(1, 1, 1, 1);
  MakeStrips();
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  Image img;
  ASSERT_TRUE(GLRenderer::ReadScreen(img));
  EXPECT_EQ(img.width, 40);
  EXPECT_EQ(img.height, 30);

  std::string path = (std::filesystem::temp_directory_path() / "vermelo-renderer-shot.png").string();
  ASSERT_TRUE(GLRenderer::SaveScreenshot(path));
  Image file;
  std::string error;
  ASSERT_TRUE(Png::Load(path, file, error)) << error;
  std::filesystem::remove(path);
  EXPECT_EQ(file.pixels, img.pixels);
  Vector3 p = cam->WorldToScreenPoint({2, 0, 0});
  ExpectColor(file.pixels[size_t(p.y) * 40 + size_t(p.x)], kUnpainted);
  ExpectColor(file.pixels[size_t(29) * 40], Color(1, 1, 1));  // top-left is background
}

TEST_F(Renderer, ParticlesAreCameraFacingDropsInTheirCurrentColour) {
  // Looking along +x at particles in the x = 0 plane: flat quads there would be edge-on.
  Camera* cam = MakeCamera("Side", {-5, 0, 0});
  cam->transform()->SetEulerAngles({0, 90, 0});
  auto* go = scene.CreateGameObject("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.startSpeed = 0;
  ps->main.startSize = 1.5f;
  ps->main.startColor = Color(1, 0.5f, 0, 1);
  ps->shape.enabled = false;
  ps->Emit(1);
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  EXPECT_EQ(GLRenderer::stats().particlesDrawn, 1);
  ExpectColor(Pixel(cam, {0, 0, 0}), Color(1, 0.5f, 0));
  ExpectColor(Pixel(cam, {0, 0.6f, 0}), Color(1, 0.5f, 0));
  ExpectColor(Pixel(cam, {0, 0.4f, 0.4f}), Color(1, 0.5f, 0));
  ExpectColor(Pixel(cam, {0, 0.65f, 0.65f}), Color(0, 0, 0));  // round: the quad's corner stays clear
  ExpectColor(Pixel(cam, {0, 1.2f, 0}), Color(0, 0, 0));

  // Half transparent over the black background.
  ps->Clear();
  ps->main.startColor = Color(1, 1, 1, 0.5f);
  ps->Emit(1);
  ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
  ExpectColor(Pixel(cam, {0, 0, 0}), Color(0.5f, 0.5f, 0.5f));
}

}  // namespace
