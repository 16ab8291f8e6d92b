// The shipped game scene with its AR director: the shell reaches it, a finished level only
// hides the indicator, leaving the level stops the session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ar/ARController.h"
#include "ar/ARDirector.h"
#include "core/CoreController.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/SceneOperation.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/time/Time.h"
#include "shell/AppController.h"

using namespace Engine;

namespace {
template <class T>
T* Find(Scene& scene) {
  for (GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}
}  // namespace

TEST(ARInGameScene, TheShellStopsTheSessionWhenTheLevelIsLeft) {
  const auto dir = std::filesystem::temp_directory_path() / ("vermelo-ar-game-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  Application::SetPersistentDataPath(dir.string());
  PlayerPrefs::Reload();
  Time::Reset();
  Physics::ResetSettings();
  Input::Reset();
  Screen::SetSize(540, 960);
  AudioDevice::PreferNullOutput();
  ARRuntime::Reset();
  {
    Scene scene;
    Input::Attach(scene);
    SceneLoader::LoadScene("Game", scene);
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) scene.Frame(1 / 60.0f);
    };
    frames(2);  // a new player is put in the first level
    auto* app = Find<AppController>(scene);
    auto* director = Find<ARDirector>(scene);
    auto* core = Find<CoreController>(scene);
    ASSERT_TRUE(app && director && core);
    ASSERT_EQ(app->arDirector, director);
    ASSERT_TRUE(core->CurrentLevelInstance);
    ASSERT_EQ(director->followingCam.get(), core->cam.get());
    int stops = 0;
    director->onStop.AddListener([&] { ++stops; });

    const Vector3 camPos = core->cam->transform()->position();
    director->StartAr();
    for (int i = 0; i < 60 && !(director->IsArOn() && director->controller->Placed()); ++i) frames(1);
    ASSERT_TRUE(director->IsArOn() && director->controller->Placed());
    ASSERT_TRUE(director->arRef && director->arRef->activeSelf());
    frames(1);
    EXPECT_EQ(core->cam->clearFlags, CameraClearFlags::Nothing);

    // A finished level keeps the session, without its indicator.
    app->CompleteLevel();
    for (int i = 0; i < 600 && core->CurrentState() != core->GS_LEVEL_ENDED.get(); ++i) frames(1);
    ASSERT_EQ(core->CurrentState(), core->GS_LEVEL_ENDED.get());
    EXPECT_TRUE(director->IsArOn());
    EXPECT_FALSE(director->arRef->activeSelf());

    app->Quit();
    EXPECT_FALSE(director->IsArOn());
    EXPECT_EQ(stops, 1);
    frames(3);
    EXPECT_EQ(SceneOperation::LoadedCount("AR", scene), 0);
    EXPECT_LT(glm::length(core->cam->transform()->position() - camPos), 1e-4f);
    // Back to drawing over the backdrop camera's picture, which is on again.
    EXPECT_EQ(core->cam->clearFlags, CameraClearFlags::Depth);
    EXPECT_TRUE(core->bgCam && core->bgCam->enabled());
  }
  ARRuntime::Reset();
  std::filesystem::remove_all(dir);
}
