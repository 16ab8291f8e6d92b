// The shipped game scene with its AR director: the shell reaches it, a finished level only
// hides the indicator, leaving the level stops the session.
#include "ar/ARController.h"
#include "ar/ARDirector.h"
#include "engine/assets/SceneOperation.h"
#include "tests/ui/GameSceneFixture.h"

using namespace Engine;
using game_scene::Find;

using ARInGameScene = GameSceneTest;

TEST_F(ARInGameScene, TheShellStopsTheSessionWhenTheLevelIsLeft) {
  Frames(2);  // a new player is put in the first level
  auto* director = Find<ARDirector>(*scene);
  ASSERT_TRUE(director);
  ASSERT_EQ(app->arDirector, director);
  ASSERT_TRUE(core->CurrentLevelInstance);
  ASSERT_EQ(director->followingCam.get(), core->cam.get());
  int stops = 0;
  director->onStop.AddListener([&] { ++stops; });

  const Vector3 camPos = core->cam->transform()->position();
  director->StartAr();
  for (int i = 0; i < 60 && !(director->IsArOn() && director->controller->Placed()); ++i) Frames(1);
  ASSERT_TRUE(director->IsArOn() && director->controller->Placed());
  ASSERT_TRUE(director->arRef && director->arRef->activeSelf());
  Frames(1);
  EXPECT_EQ(core->cam->clearFlags, CameraClearFlags::Nothing);

  // A finished level keeps the session, without its indicator.
  app->CompleteLevel();
  for (int i = 0; i < 600 && core->CurrentState() != core->GS_LEVEL_ENDED.get(); ++i) Frames(1);
  ASSERT_EQ(core->CurrentState(), core->GS_LEVEL_ENDED.get());
  EXPECT_TRUE(director->IsArOn());
  EXPECT_FALSE(director->arRef->activeSelf());

  app->Quit();
  EXPECT_FALSE(director->IsArOn());
  EXPECT_EQ(stops, 1);
  Frames(3);
  EXPECT_EQ(SceneOperation::LoadedCount("AR", *scene), 0);
  EXPECT_LT(glm::length(core->cam->transform()->position() - camPos), 1e-4f);
  // Back to drawing over the backdrop camera's picture, which is on again.
  EXPECT_EQ(core->cam->clearFlags, CameraClearFlags::Depth);
  EXPECT_TRUE(core->bgCam && core->bgCam->enabled());
}
