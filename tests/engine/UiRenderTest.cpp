// The interface drawn over the cameras' picture, offscreen, checked by reading pixels back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Png.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

const Color kBackground(0, 0, 1, 1);

bool Near(Color32 got, Color want, int tolerance = 3) {
  Color32 w = want.ToColor32();
  return std::abs(got.r - w.r) <= tolerance && std::abs(got.g - w.g) <= tolerance &&
         std::abs(got.b - w.b) <= tolerance;
}

class UiRenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
    Time::Reset();
    Screen::SetSize(200, 100);
    auto* cam = scene.CreateGameObject("Cam")->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kBackground;
    canvas = CreateUIObject("Canvas")->AddComponent<Canvas>();
  }
  void TearDown() override { Screen::Reset(); }

  // An element with its bottom-left corner at `pos` (canvas pixels) under `parent`.
  template <class T>
  T* Element(const char* name, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
    GameObject* go = CreateUIObject(name, parent ? parent : canvas->transform());
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go->AddComponent<T>();
  }

  // Steps a frame (layout) and draws it; the screen image is then in `pixels`.
  void Draw() {
    scene.Frame(0.02f);
    ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
    int w = 0, h = 0;
    ASSERT_TRUE(GLRenderer::ReadPixels(nullptr, 0, 0, 200, 100, pixels, w, h));
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 100);
  }
  Color32 At(int x, int y) const { return pixels[size_t(y) * 200 + size_t(x)]; }
  // Pixels of the screen rectangle [x0, x1) x [y0, y1) close to `c`.
  int CountNear(int x0, int y0, int x1, int y1, Color c) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(At(x, y), c);
    return n;
  }

  Scene scene;
  Canvas* canvas = nullptr;
  std::vector<Color32> pixels;
};

TEST_F(UiRenderTest, ImageAndLabelDrawOverTheCameraAtTheCanvasScale) {
  canvas->scaleFactor = 2;  // canvas pixels are 2x2 screen pixels
  auto* image = Element<UI::Image>("Swatch", {5, 5}, {20, 10});  // screen (10, 10) to (50, 30)
  image->color = Color(1, 0, 0, 1);
  auto* label = Element<Text>("Label", {40, 5}, {55, 40});  // screen (80, 10) to (190, 90)
  label->text = "\xE2\x96\xA0";  // a filled square: solid coverage to find
  label->fontSize = 24;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = Color(0, 1, 0, 1);
  Draw();

  EXPECT_TRUE(Near(At(11, 11), image->color));
  EXPECT_TRUE(Near(At(48, 28), image->color));
  EXPECT_TRUE(Near(At(52, 20), kBackground)) << "at scale 1 the image would end at x = 25";
  EXPECT_TRUE(Near(At(30, 32), kBackground));
  EXPECT_GT(CountNear(80, 10, 190, 90, label->color), 200) << "the glyph's inside in the label's colour";
  // Outside both elements only the camera's background shows.
  int stray = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      bool inImage = x >= 10 && x < 50 && y >= 10 && y < 30;
      bool inLabel = x >= 80 && x < 190 && y >= 10 && y < 90;
      stray += !inImage && !inLabel && !Near(At(x, y), kBackground);
    }
  EXPECT_EQ(stray, 0);
}

TEST_F(UiRenderTest, CanvasGroupAlphaBlendsTheBranchOverWhatIsBehind) {
  auto* group = Element<CanvasGroup>("Group", {0, 0}, {200, 100});
  group->alpha = 0.5f;
  auto* faded = Element<UI::Image>("Faded", {10, 10}, {40, 40}, group->transform());
  faded->color = Color(1, 0, 0, 1);
  auto* solid = Element<UI::Image>("Solid", {100, 10}, {40, 40});
  solid->color = Color(1, 0, 0, 1);
  auto* over = Element<UI::Image>("Over", {120, 30}, {40, 40});  // later siblings draw on top
  over->color = Color(1, 1, 1, 0.5f);
  Draw();
  EXPECT_TRUE(Near(At(30, 30), Color(0.5f, 0, 0.5f)));
  EXPECT_TRUE(Near(At(110, 20), Color(1, 0, 0)));
  EXPECT_TRUE(Near(At(130, 40), Color(1, 0.5f, 0.5f))) << "half white over the solid red";
  EXPECT_TRUE(Near(At(150, 60), Color(0.5f, 0.5f, 1))) << "half white over the background";
}

// Each texture source, drawn as a picture whose bottom half is red and top half green (where
// it has halves), multiplied by the element's colour.
TEST_F(UiRenderTest, TexturesFromObjectsRenderTargetsAndBundledFilesUpright) {
  Engine::Image halves;
  halves.width = 1;
  halves.height = 2;
  halves.pixels = {Color32(255, 0, 0, 255), Color32(0, 255, 0, 255)};  // bottom row first
  auto texture = std::make_shared<Texture2D>(1, 2);
  ASSERT_TRUE(texture->SetPixels32(halves.pixels));
  texture->Apply();

  auto target = std::make_shared<RenderTexture>(16, 16, 0);
  auto* offscreen = scene.CreateGameObject("Offscreen")->AddComponent<Camera>();
  offscreen->depth = -1;
  offscreen->clearFlags = CameraClearFlags::SolidColor;
  offscreen->backgroundColor = Color(1, 1, 0, 1);
  offscreen->targetTexture = target;

  std::string root = Resources::Root();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("vermelo-ui-render-" + std::to_string(::getpid()));  // runs may overlap
  std::filesystem::create_directories(dir / "ui");
  std::string error;
  ASSERT_TRUE(Png::Save((dir / "ui" / "Halves.png").string(), halves, error)) << error;
  Resources::SetRoot(dir.string());

  const Color tint(0.5f, 1, 1, 1);
  auto* raw = Element<RawImage>("Texture", {0, 20}, {40, 60});
  raw->texture = texture;
  raw->color = tint;
  auto* shot = Element<RawImage>("Target", {50, 20}, {40, 60});
  shot->texture = target;
  auto* file = Element<UI::Image>("File", {100, 20}, {40, 60});
  file->sprite = "ui/Halves";
  auto* missing = Element<UI::Image>("Missing", {150, 20}, {40, 60});
  missing->sprite = "ui/NoSuchPicture";
  missing->color = Color(0.2f, 0.4f, 0.6f, 1);
  LogCapture cap;
  Draw();
  Draw();
  Resources::SetRoot(root);
  std::filesystem::remove_all(dir);

  EXPECT_TRUE(Near(At(20, 25), Color(0.5f, 0, 0))) << "texel times the vertex colour";
  EXPECT_TRUE(Near(At(20, 75), Color(0, 1, 0)));
  EXPECT_TRUE(Near(At(70, 50), Color(1, 1, 0))) << "what the offscreen camera drew";
  EXPECT_TRUE(Near(At(120, 25), Color(1, 0, 0)));
  EXPECT_TRUE(Near(At(120, 75), Color(0, 1, 0)));
  EXPECT_TRUE(Near(At(170, 50), missing->color)) << "no picture: the plain colour";
  EXPECT_TRUE(cap.Contains("ui/NoSuchPicture", LogLevel::Warning));
  EXPECT_EQ(cap.Count("ui/NoSuchPicture"), 1) << "said once, not every frame";
  EXPECT_EQ(Texture2D::LoadResource("ui/../../etc/passwd"), nullptr);
  std::filesystem::remove_all(dir);
}

// Glyphs rasterised after the atlas went to the GPU show: the renderer sends it again.
TEST_F(UiRenderTest, GlyphsAddedAfterTheFirstFrameAreDrawn) {
  auto* label = Element<Text>("Label", {20, 10}, {160, 80});
  label->text = "\xE2\x96\xA0";
  label->fontSize = 29;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = Color(1, 1, 1, 1);
  Draw();
  int first = CountNear(20, 10, 180, 90, label->color);
  EXPECT_GT(first, 200);

  uint64_t version = GlyphAtlas::Shared().version();
  label->fontSize = 61;  // a size no test has used: new bitmaps in the atlas
  Draw();
  ASSERT_NE(GlyphAtlas::Shared().version(), version);
  EXPECT_GT(CountNear(20, 10, 180, 90, label->color), first * 2);
}

// A label whose new glyphs grow the atlas while the frame's interface is built must not spoil
// the labels built before it in the same frame.
TEST_F(UiRenderTest, LabelsBuiltBeforeTheAtlasGrowsInAFrameStillDrawRight) {
  auto* label = Element<Text>("Label", {20, 10}, {70, 80});
  label->text = "\xE2\x96\xA0";
  label->fontSize = 29;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = Color(1, 1, 1, 1);
  Draw();
  const int before = CountNear(20, 10, 90, 90, label->color);
  ASSERT_GT(before, 200);

  // Drawn after the first label: every printable character at a size no test has used.
  auto* big = Element<Text>("Big", {150, 0}, {50, 100});
  for (char c = 33; c < 127; ++c) big->text += c;
  big->fontSize = 157;
  big->color = Color(0, 0, 0, 0);  // invisible: only its glyphs matter
  const int height = GlyphAtlas::Shared().height();
  Draw();
  ASSERT_GT(GlyphAtlas::Shared().height(), height) << "the atlas had to grow for this test to mean anything";
  EXPECT_EQ(CountNear(20, 10, 90, 90, label->color), before);
}

}  // namespace
