/*
 * Builds small UI trees in a scene and compares their rectangles, scale factors, image meshes and
 * draw list with numbers worked out by hand; nothing is rendered to pixels. The fixture sets an
 * 800x600 screen, makes a canvas that takes its size from it, and adds a stretched panel under
 * which most elements are placed. Positions are canvas pixels counted from the bottom-left corner,
 * so expected values start from the panel's (50, 50) to (750, 550). The last test follows one
 * element from scene data through a frame and a copy to the draw list.
 */
#include <gtest/gtest.h>

#include "engine/assets/SceneLoader.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

void ExpectRect(const Rect& r, const Rect& want) {
  EXPECT_NEAR(r.x, want.x, 1e-3f);
  EXPECT_NEAR(r.y, want.y, 1e-3f);
  EXPECT_NEAR(r.width, want.width, 1e-3f);
  EXPECT_NEAR(r.height, want.height, 1e-3f);
}

class UiLayoutTest : public ::testing::Test {
protected:
  // The screen size is set before the canvas is made because the first test expects the canvas to
  // have that size without running a frame. The scene member is already constructed when this body
  // runs, so CreateUIObject can be called without naming a scene.
  UiLayoutTest() {
    Time::Reset();
    Screen::SetSize(800, 600);
    canvas = CreateUIObject("Canvas")->AddComponent<Canvas>();
    // A panel inset by 50 pixels on every side: (50, 50) to (750, 550).
    panel = As(CreateUIObject("Panel", canvas->transform()));
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 1};
    // With the anchors on the parent's corners, sizeDelta is added to the parent's size: 800 - 100
    // = 700 wide and 600 - 100 = 500 high.
    panel->sizeDelta = {-100, -100};
  }
  ~UiLayoutTest() override { Screen::Reset(); }

  // The cast is unchecked, so the object must carry a RectTransform, as those from CreateUIObject
  // do. Objects from Scene::CreateGameObject have a plain transform and must not be passed.
  static RectTransform* As(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

  Scene scene;
  Canvas* canvas = nullptr;
  RectTransform* panel = nullptr;
};

TEST_F(UiLayoutTest, AnchorsPivotAndSizeGiveTheRectangleInCanvasPixels) {
  EXPECT_EQ(As(canvas->gameObject())->sizeDelta, Vector2(800, 600)) << "sized from the start";
  ExpectRect(As(canvas->gameObject())->CanvasRect(), {0, 0, 800, 600});
  ExpectRect(panel->CanvasRect(), {50, 50, 700, 500});
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect want;
  };
  // The anchors pick a point or span of the 700x500 panel, sizeDelta is added to that span, and
  // the pivot lands on the anchor plus anchoredPosition. For the top-right corner that is (750,
  // 550) - (10, 10) = (740, 540), less the full size because the pivot is (1, 1), which gives
  // (640, 490).
  for (const Case& c : {
           Case{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {350, 275, 100, 50}},
           Case{"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {60, 70, 100, 50}},
           Case{"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {640, 490, 100, 50}},
           Case{"stretched across", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-20, 40}, {0, 0}, {60, 280, 680, 40}},
           Case{"stretched, pivot top-left, moved", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {5, -5}, {55, 45, 700, 500}},
           Case{"pivot off-centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {100, 50}, {0, 0}, {300, 300, 100, 50}},
       }) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = As(CreateUIObject(c.name, panel));
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->sizeDelta = c.sizeDelta;
    rt->anchoredPosition = c.anchoredPosition;
    ExpectRect(rt->CanvasRect(), c.want);
  }
}

TEST_F(UiLayoutTest, ParentScaleAndLocalPositionWritesCarryThrough) {
  RectTransform* child = As(CreateUIObject("Child", panel));
  child->sizeDelta = {100, 100};
  panel->localScale = {0.5f, 0.5f, 1};  // about the panel's pivot, the screen centre
  // The child's centre lies on the panel's pivot at (400, 300) and stays there while its 100
  // pixels shrink to 50, so its corner is at (400 - 25, 300 - 25).
  ExpectRect(child->CanvasRect(), {375, 275, 50, 50});
  ExpectRect(panel->CanvasRect(), {225, 175, 350, 250});

  // Moving by local position (as world alignment does) is seen as an anchored position.
  panel->localScale = {1, 1, 1};
  child->localPosition = {30, -40, 0};
  // The centre moves from (400, 300) to (430, 260), and the corner lies 50 pixels below and to the
  // left of it.
  ExpectRect(child->CanvasRect(), {380, 210, 100, 100});
  EXPECT_EQ(child->anchoredPosition, Vector2(30, -40));
  // ...and the other way round.
  child->anchoredPosition = {0, 0};
  ExpectRect(child->CanvasRect(), {350, 250, 100, 100});
  EXPECT_EQ(child->localPosition, Vector3(0, 0, 0));

  // The canvas follows the screen.
  Screen::SetSize(400, 300);
  // No frame runs after the resize, so the query itself has to take in the new size: 400 - 100 =
  // 300 by 300 - 100 = 200.
  ExpectRect(panel->CanvasRect(), {50, 50, 300, 200});
}

TEST_F(UiLayoutTest, ScaleFactorFollowsTheReferenceResolution) {
  struct Case {
    int w, h;
    Vector2 reference;
    float match, scale;
  };
  // A match of 0 uses the width ratio and 1 the height ratio. At 1080x960 these are 1080 / 540 = 2
  // and 960 / 960 = 1, and 0.5 gives their geometric mean, the square root of 2. A zero reference
  // resolution leaves the scale at 1.
  for (const Case& c : {Case{1080, 1920, {540, 960}, 0, 2}, Case{1080, 960, {540, 960}, 0, 2},
                        Case{1080, 960, {540, 960}, 1, 1}, Case{1080, 960, {540, 960}, 0.5f, 1.41421356f},
                        Case{800, 600, {0, 0}, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    Screen::SetSize(c.w, c.h);
    canvas->referenceResolution = c.reference;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->EffectiveScaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(canvas->size().x, float(c.w) / c.scale, 1e-2f);
    EXPECT_EQ(canvas->ScreenToCanvas({float(c.w), 0}).x, canvas->size().x);
  }
  canvas->referenceResolution = {0, 0};
  canvas->scaleFactor = 0;  // a zero factor would make the canvas infinitely large
  EXPECT_EQ(canvas->EffectiveScaleFactor(), 1.0f);
}

TEST_F(UiLayoutTest, ImagesBuildQuadsWithFillAndGroupAlpha) {
  auto* image = panel->gameObject()->AddComponent<Image>();
  image->color = {1, 0, 0, 1};
  image->sprite = "ui/gauge";
  image->type = Image::Type::Filled;
  image->fillAmount = 0.25f;
  UIMesh mesh = image->BuildMesh();
  ASSERT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.indices.size(), 6u);
  EXPECT_EQ(mesh.texture, "ui/gauge");
  EXPECT_EQ(mesh.vertices[0].position, Vector2(50, 50));
  // A quarter of the 700-pixel width is 175, so the right edge is at 50 + 175 = 225, and the
  // picture is cut at u = 0.25 rather than squeezed.
  EXPECT_EQ(mesh.vertices[2].position, Vector2(225, 550));
  EXPECT_EQ(mesh.vertices[2].uv, Vector2(0.25f, 1));
  EXPECT_EQ(mesh.vertices[0].color, Color32(255, 0, 0, 255));

  image->fillOrigin = 1;
  image->fillMethod = Image::FillMethod::Vertical;
  mesh = image->BuildMesh();
  // With origin 1 the vertical fill hangs from the top: 550 - 500 / 4 = 425, and the texture
  // starts at v = 0.75.
  EXPECT_EQ(mesh.vertices[0].position, Vector2(50, 425));
  EXPECT_EQ(mesh.vertices[0].uv, Vector2(0, 0.75f));

  for (float f : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    image->fillAmount = f;
    EXPECT_TRUE(image->BuildMesh().empty()) << f;
  }
  // fillAmount still holds NaN here; a simple image ignores it, so the mesh has vertices again for
  // the alpha checks.
  image->type = Image::Type::Simple;

  // Nested groups multiply; a group that ignores its parents stops the chain.
  canvas->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* inner = panel->gameObject()->AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  // 0.5 * 0.5 * 255 = 63.75, cut down to 63 rather than rounded; with the outer group ignored,
  // 127.5 likewise becomes 127.
  EXPECT_EQ(image->BuildMesh().vertices[0].color.a, 63);
  inner->ignoreParentGroups = true;
  EXPECT_EQ(image->BuildMesh().vertices[0].color.a, 127);

  // A graphic on a plain transform has no rectangle and draws nothing.
  auto* stray = scene.CreateGameObject("Stray", panel)->AddComponent<Image>();
  EXPECT_TRUE(stray->BuildMesh().empty());
}

TEST_F(UiLayoutTest, SceneDataBuildsRectTransforms) {
  Json objects = Json::parse(R"([{"name": "Badge",
      "transform": {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
                    "pivot": [1, 0], "sizeDelta": [64, 32], "anchoredPosition": [-8, 8]},
      "components": [{"type": "Image", "color": "#00FF00"}]}])");
  ArchiveContext ctx;
  auto roots = SceneLoader::Build(objects, scene, panel, ctx);
  ASSERT_EQ(roots.size(), 1u);
  auto* rt = dynamic_cast<RectTransform*>(roots[0]->transform());
  ASSERT_NE(rt, nullptr);
  // The pivot is at (750 - 8, 50 + 8) = (742, 58) on the canvas, which is (342, -242) from the
  // panel's pivot at (400, 300).
  EXPECT_EQ(rt->localPosition, Vector3(342, -242, 0)) << "in step before any layout query";
  ExpectRect(rt->CanvasRect(), {678, 58, 64, 32});
  rt->anchoredPosition = {0, 0};
  scene.Frame(0.02f);  // the canvas keeps local positions in step every frame
  EXPECT_EQ(rt->localPosition, Vector3(350, -250, 0));
  rt->anchoredPosition = {-8, 8};
  // Copies keep the layout.
  auto* copy = dynamic_cast<RectTransform*>(Instantiate(roots[0], panel)->transform());
  ASSERT_NE(copy, nullptr);
  ExpectRect(copy->CanvasRect(), {678, 58, 64, 32});
  // The original badge and its copy are the two entries, as the panel has no graphic of its own.
  // Both are green, so the colour check holds for either order.
  ASSERT_EQ(CollectUIDrawList().size(), 2u);
  EXPECT_EQ(CollectUIDrawList()[0].mesh.vertices[0].color, Color32(0, 255, 0, 255));
}

}  // namespace
