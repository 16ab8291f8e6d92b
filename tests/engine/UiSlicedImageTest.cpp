// Sliced images: the picture's edge keeps its size on any rectangle, only the middle stretches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "engine/assets/Resources.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Png.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Alpha is left out of the comparison; the other channels may differ by 6 out of 255.
bool Near(Color32 got, Color want, int tolerance = 6) {
  Color32 w = want.ToColor32();
  return std::abs(got.r - w.r) <= tolerance && std::abs(got.g - w.g) <= tolerance &&
         std::abs(got.b - w.b) <= tolerance;
}

// A 16x16 picture: a 4-pixel red rim around a green middle.
class UiSlicedImageTest : public ::testing::Test {
protected:
  // A fatal failure here makes the framework skip the test body. The picture is saved before the
  // resource root moves to the temporary directory, where "ui/Rim" then finds it.
  void SetUp() override {
    ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
    Time::Reset();
    Screen::SetSize(200, 100);
    auto* cam = scene.CreateGameObject("Cam")->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 1, 1);
    canvas = CreateUIObject("Canvas")->AddComponent<Canvas>();

    Engine::Image rim;
    rim.width = rim.height = 16;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Columns and rows 0 to 3 and 12 to 15 are red, which leaves an 8x8 green middle.
        bool edge = x < 4 || x >= 12 || y < 4 || y >= 12;
        rim.pixels.push_back(edge ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255));
      }
    // Kept so that TearDown can put the root back for tests that run later in the same process.
    root = Resources::Root();
    dir = std::filesystem::temp_directory_path() / ("vermelo-ui-sliced-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "ui");
    std::string error;
    ASSERT_TRUE(Png::Save((dir / "ui" / "Rim.png").string(), rim, error)) << error;
    Resources::SetRoot(dir.string());
  }
  void TearDown() override {
    Resources::SetRoot(root);
    std::filesystem::remove_all(dir);
    Screen::Reset();
  }

  // The element is placed by its bottom-left corner. A sliceBorder of 4 matches the rim painted in
  // SetUp, so red must stay in the border and green in the stretched middle.
  UI::Image* Element(Vector2 pos, Vector2 size) {
    GameObject* go = CreateUIObject("Panel", canvas->transform());
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    auto* image = go->AddComponent<UI::Image>();
    image->sprite = "ui/Rim";
    image->type = UI::Image::Type::Sliced;
    image->sliceBorder = 4;
    return image;
  }

  // The frame has to run before rendering so that layout is current. An assertion that fails here
  // leaves Draw but not the calling test, which would go on with whatever pixels holds.
  void Draw() {
    scene.Frame(0.02f);
    ASSERT_TRUE(GLRenderer::RenderFrame(&scene));
    int w = 0, h = 0;
    ASSERT_TRUE(GLRenderer::ReadPixels(nullptr, 0, 0, 200, 100, pixels, w, h));
  }
  // Rows are 200 pixels long and row 0 is the bottom one; x and y are not checked against the
  // image.
  Color32 At(int x, int y) const { return pixels[size_t(y) * 200 + size_t(x)]; }

  Scene scene;
  Canvas* canvas = nullptr;
  std::string root;
  std::filesystem::path dir;
  std::vector<Color32> pixels;
};

const Color kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1);

TEST_F(UiSlicedImageTest, EdgesKeepTheirWidthOnAWideRectangle) {
  Element({10, 10}, {160, 80});  // screen x 10..170, y 10..90
  // The points at (40, 50), (140, 50), (90, 20) and (90, 80) would be red on a simply stretched
  // picture, whose rim would be 160 / 16 * 4 = 40 pixels wide and 80 / 16 * 4 = 20 high. The first
  // entry fixes the tuple type for the rest.
  Draw();
  // Stretched as a simple picture the rim would be 40 pixels wide; sliced it stays 4.
  for (auto [x, y, want] : {std::tuple{11, 50, kRed}, {168, 50, kRed}, {90, 11, kRed}, {90, 88, kRed},
                            {40, 50, kGreen}, {140, 50, kGreen}, {90, 20, kGreen}, {90, 80, kGreen},
                            {5, 50, kBlue}, {175, 50, kBlue}})
    EXPECT_TRUE(Near(At(x, y), want)) << "at " << x << "," << y;
}

TEST_F(UiSlicedImageTest, BorderScaleAndTooSmallRectangles) {
  Element({10, 10}, {80, 80})->borderScale = 3;  // a 12-pixel rim
  Element({120, 40}, {6, 6});                     // smaller than both rims: all edge, no middle
  Draw();
  // The rim covers x from 10 to 22, so 19 is red where an unscaled rim would have ended at 14, and
  // 25 is already in the middle.
  EXPECT_TRUE(Near(At(19, 50), kRed));
  EXPECT_TRUE(Near(At(25, 50), kGreen));
  EXPECT_TRUE(Near(At(123, 43), kRed));
  EXPECT_TRUE(Near(At(117, 43), kBlue)) << "nothing drawn outside the rectangle";
  EXPECT_TRUE(Near(At(127, 43), kBlue));
}

TEST_F(UiSlicedImageTest, MeshHasNineQuadsAndNoneWhenDegenerate) {
  UI::Image* image = Element({0, 0}, {100, 50});
  scene.Frame(0.02f);
  EXPECT_EQ(image->BuildMesh().indices.size(), 9u * 6);
  image->sliceBorder = 100;  // clamped to half the picture, then drawn too wide to fit
  image->borderScale = 10;   // the edges meet: four corners, no middle
  // The border is clamped to 16 / 2 = 8 and scaled to 80 pixels, more than half of either side of
  // the 100x50 rectangle, so the edge strips and the middle vanish.
  EXPECT_EQ(image->BuildMesh().indices.size(), 4u * 6);
  image->sprite = "ui/NoSuchRim";  // no picture to measure: one plain quad
  EXPECT_EQ(image->BuildMesh().indices.size(), 6u);
}

}  // namespace
