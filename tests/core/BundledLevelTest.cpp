/*
 * Loads the shipped "Game" scene and has its AutoPlayer finish the first level, stepping the
 * frames by hand until the core reaches GS_LEVEL_ENDED. Listeners record the events and the order
 * of the colour groups, which are then compared with the level's own list. They are added before
 * the first frame because that frame may already start the level.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/AutoPlayer.h"
#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// Returns the first match in root order, or null when no root has one.
template <class T>
T* Find(Scene& scene) {
  for (GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

// The shipped scene and the first shipped level, played through the pointer only.
TEST(BundledLevel, TheFirstLevelIsPlayedToItsEndThroughThePointer) {
  // The process id keeps test runs at the same time out of each other's saved data.
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-bundled-" + std::to_string(::getpid()));
  Application::SetPersistentDataPath(dir.string());
  Time::Reset();
  Physics::ResetSettings();
  Input::Reset();
  Screen::SetSize(540, 960);
  AudioDevice::PreferNullOutput();
  {
    // The scene lives in an inner block so that it is gone before its data directory is removed.
    Scene scene;
    Input::Attach(scene);
    SceneLoader::LoadScene("Game", scene);
    auto* core = Find<CoreController>(scene);
    auto* player = Find<AutoPlayer>(scene);
    ASSERT_TRUE(core && player);
    std::vector<std::string> events;
    std::vector<ColorGroup*> order;
    core->onLevelStarted.AddListener([&] { events.push_back("levelStarted"); });
    core->onGameStarted.AddListener([&] { events.push_back("gameStarted"); });
    core->onGameEnded.AddListener([&] { events.push_back("gameEnded"); });
    core->onColorChanged.AddListener([&] {
      // The event can fire again for the same group, so repeats in a row count once: A, A, B is
      // kept as A, B.
      if (order.empty() || order.back() != core->CurrentColor()) order.push_back(core->CurrentColor());
    });
    scene.Frame(1 / 60.0f);  // start-up: the shell may already have started the first level
    if (!core->CurrentLevelInstance) {
      GameObject* house = Resources::LoadTemplate("House");
      core->Warmup(house->GetComponent<Level>(), nullptr);
      core->Go();
    }
    ASSERT_TRUE(core->CurrentLevelInstance);
    EXPECT_EQ(events.front(), "levelStarted");
    Level* level = core->CurrentLevelInstance.get();
    ASSERT_GE(level->colorGroups.size(), 3u);
    player->SetEnabled(true);
    // Gives up after 36000 frames, ten minutes of game time, so a stuck level fails the next check
    // instead of hanging.
    for (int i = 0; i < 60 * 600 && core->CurrentState() != core->GS_LEVEL_ENDED.get(); ++i) scene.Frame(1 / 60.0f);
    ASSERT_EQ(core->CurrentState(), core->GS_LEVEL_ENDED.get());
    EXPECT_EQ(events, (std::vector<std::string>{"levelStarted", "gameStarted", "gameEnded"}));
    std::vector<ColorGroup*> expected;
    for (auto& g : level->colorGroups) expected.push_back(g.get());
    // After the last group there is no current colour, and that change is reported too.
    expected.push_back(nullptr);
    EXPECT_EQ(order, expected);
    for (LevelPaintTarget* t : level->Targets) EXPECT_TRUE(t->Completed()) << t->gameObject()->name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
