// Every bundled level's snapshot, taken from the finish screen of the shipped game scene, holds
// the whole model: nothing of it touches the picture's border (a tall model used to lose its top).
#include "GameSceneFixture.h"
#include "core/Level.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Png.h"
#include "ui/UISnapshotsManager.h"
#include "ui/UIUtils.h"

namespace {

using namespace game_scene;

class BundledSnapshots : public GameSceneTest {};

TEST_F(BundledSnapshots, NoModelTouchesThePictureBorder) {
  ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
  Frames(2);
  app->CompleteAllLevels();  // every level open, gem-priced ones too
  app->Rich();
  app->Quit();
  Frames(2);
  UISnapshotsManager* snaps = UISnapshotsManager::Instance();
  ASSERT_TRUE(snaps);

  std::vector<const LevelDef*> levels;
  for (auto& group : app->metaDef->levelsGroups)
    for (auto& def : group->levels) levels.push_back(&def);
  if (app->metaDef->dailyLevelGroup)
    for (auto& def : app->metaDef->dailyLevelGroup->levels) levels.push_back(&def);
  ASSERT_GT(levels.size(), 10u);

  for (const LevelDef* def : levels) {
    SCOPED_TRACE(def->LevelId());
    app->TryStartLevel(*def);
    for (int i = 0; i < 300 && !Playing(); ++i) Frames(1);
    ASSERT_TRUE(Playing());
    app->CompleteLevel();
    for (int i = 0; i < 600 && core->CurrentState() != core->GS_LEVEL_ENDED.get(); ++i) Frames(1);
    ASSERT_EQ(core->CurrentState(), core->GS_LEVEL_ENDED.get());
    Level* level = core->CurrentLevelTemplate.get();
    ASSERT_TRUE(snaps->TakeSnapShot(level));

    Image img;
    std::string error;
    ASSERT_TRUE(Png::Load(UIUtils::GetLevelSnapShotPath(level), img, error)) << error;
    const int w = img.width, h = img.height;
    auto alpha = [&](int x, int y) { return img.pixels[size_t(y) * size_t(w) + size_t(x)].a; };
    // The outer ring of 4 pixels is empty, the model is there, and it fills the picture well.
    int ring = 0, model = 0, top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (alpha(x, y) < 8) continue;
        ++model;
        if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) ++ring;
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
      }
    EXPECT_EQ(ring, 0) << "the model touches the border";
    ASSERT_GT(model, 0);
    EXPECT_GT(std::max(bottom - top, right - left), h * 2 / 3) << "the model is small in its picture";
    app->Quit();
    Frames(2);
  }
}

}  // namespace
