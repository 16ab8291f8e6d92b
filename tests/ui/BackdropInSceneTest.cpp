// The animated backdrop stands in the shipped game scene behind the model: the core and the
// debug panel reach it, it shows at start and at a level's end, hides during play, and its
// camera draws its rays over the level's background colour.
#include "GameSceneFixture.h"
#include "core/Background.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "ui/UIDebug.h"

namespace {

using namespace game_scene;

class BackdropInScene : public GameSceneTest {
protected:
  bool Visible() {
    Animator* anim = core->bg->anim.get();
    return anim && anim->GetBool(Background::VisibleParamName);
  }
  // What the backdrop camera draws: how many of the sampled pixels are the level's background
  // colour and how many are something else (the rays).
  std::pair<int, int> Drawn() {
    Camera* cam = core->bgCam.get();
    auto target = std::make_shared<RenderTexture>(90, 160, 24);
    cam->targetTexture = target;
    const bool ok = GLRenderer::Render(*cam);
    cam->targetTexture = nullptr;
    Texture2D pixels(90, 160, TextureFormat::RGBA32, false);
    if (!ok || !pixels.ReadPixels(target.get(), 0, 0, 90, 160, 0, 0)) return {-1, -1};
    const Color32 bg = core->bgColor.ToColor32();
    int background = 0, other = 0;
    for (int y = 0; y < 160; y += 4)
      for (int x = 0; x < 90; x += 4) {
        const Color32 p = pixels.GetPixel32(x, y);
        (std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) < 12 ? background : other)++;
      }
    return {background, other};
  }
};

TEST_F(BackdropInScene, TheCoreAndTheDebugPanelDriveTheBackdrop) {
  ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
  ASSERT_TRUE(core->bg) << "the core has no backdrop";
  ASSERT_TRUE(core->bgCam) << "the core has no backdrop camera";
  UIDebug* debug = nullptr;
  for (GameObject* root : scene->RootObjects())
    if ((debug = root->GetComponentInChildren<UIDebug>(true))) break;
  ASSERT_TRUE(debug);
  EXPECT_EQ(debug->bg.get(), core->bg.get());
  EXPECT_LT(core->bgCam->depth, core->cam->depth) << "drawn first, the game draws over it";
  EXPECT_FALSE(core->cam->IsLayerVisible(core->bg->transform()->GetChild(0)->gameObject()->layer));

  Frames(2);
  ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
  Frames(30);
  EXPECT_FALSE(Visible()) << "hidden during play";
  auto [playBg, playRays] = Drawn();
  EXPECT_GT(playBg, 0);
  EXPECT_EQ(playRays, 0) << "no rays while the level is played";

  app->CompleteLevel();
  for (int i = 0; i < 600 && core->CurrentState() != core->GS_LEVEL_ENDED.get(); ++i) Frames(1);
  Frames(30);
  EXPECT_TRUE(Visible()) << "shown at the level's end";
  auto [endBg, endRays] = Drawn();
  EXPECT_GT(endBg, 0) << "the level's colour shows between the rays";
  EXPECT_GT(endRays, 0) << "the rays show behind the finished model";

  // The debug panel's toggle reaches it.
  debug->ToggleBg();
  Frames(2);
  EXPECT_FALSE(Visible());
  debug->ToggleBg();
  Frames(2);
  EXPECT_TRUE(Visible());
}

}  // namespace
