/*
 * Builds the whole game scene for each test and hands the test the two controllers found in it,
 * app and core. SetUp resets engine state that lives outside the scene before the scene exists,
 * then loads "Game" into it. Tests move time with Frames, press with Tap at points worked out by
 * Centre, and use EnsurePlaying to get back to a level in play. TearDown destroys the scene before
 * it puts the saved handlers back.
 */
#pragma once
// The shipped game scene on a fresh data directory, run frame by frame through the real
// input path: a new player starts in the first level. Share and links go nowhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreController.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/services/share/ShareSheet.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/AppController.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"

namespace game_scene {
using namespace Engine;
namespace fs = std::filesystem;

// Stops at the first root whose hierarchy holds a T. The result is null when none does, which
// SetUp turns into a fatal failure.
template <class T>
T* Find(Scene& scene) {
  for (GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

inline GameObject* FindNamed(Scene& scene, const std::string& name) {
  GameObject* found = nullptr;
  // The loop goes on to the remaining roots after a match, so the !found test in the visitor keeps
  // the first match from being replaced.
  for (GameObject* root : scene.RootObjects())
    root->VisitHierarchy(true, [&](const GameObject* cgo) {
      auto* go = const_cast<GameObject*>(cgo);
      if (!found && go->name == name) found = go;
      return !found;
    });
  return found;
}

inline Vector2 Centre(GameObject* go) {
  auto* rt = dynamic_cast<UI::RectTransform*>(go->transform());
  UI::Canvas* canvas = rt ? rt->canvas() : nullptr;
  // Stands for "no position", both for an object without a RectTransform and for one outside a
  // canvas.
  if (!canvas) return {-1, -1};
  // Canvas units become screen pixels here: a centre of (100, 200) at a scale factor of 2 gives
  // (200, 400).
  return rt->CanvasRect().center() * canvas->EffectiveScaleFactor();
}

class GameSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the name, so the directory is emptied first.
    dir = fs::temp_directory_path() / ("vermelo-scene-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Application::SetPersistentDataPath(dir.string());
    PlayerPrefs::Reload();
    Time::Reset();
    Physics::ResetSettings();
    Input::Reset();
    Screen::SetSize(540, 960);
    AudioDevice::PreferNullOutput();
    ARRuntime::Reset();
    // Taps on Share and Rate must not reach the desktop's opener.
    oldShare = ShareSheet::SetHandler([](const std::string&) { return ShareSheet::Result::Opened; });
    oldUrl = Application::SetUrlHandler([](const std::string&) {});
    scene = std::make_unique<Scene>();
    Input::Attach(*scene);
    SceneLoader::LoadScene("Game", *scene);
    app = Find<AppController>(*scene);
    core = Find<CoreController>(*scene);
    // A fatal failure here skips the test body, but gtest still runs TearDown.
    ASSERT_TRUE(app && core);
    core->onThrowBall.AddListener([this] { ++throws; });
  }
  void TearDown() override {
    // Goes first, while the silent handlers and the data directory are still in place. app and
    // core dangle from here on.
    scene.reset();
    ShareSheet::SetHandler(oldShare);
    Application::SetUrlHandler(oldUrl);
    ARRuntime::Reset();
    Input::Reset();
    fs::remove_all(dir);
  }
  void Frames(int n) {
    // Sixty frames make one second of game time.
    for (int i = 0; i < n; ++i) scene->Frame(1 / 60.0f);
  }
  bool Playing() const { return core->CurrentState() == core->GS_STARTED.get(); }
  // Back in the first level, throwing, whatever the last tap did (quit, finished, ...).
  void EnsurePlaying() {
    if (Playing()) return;
    if (core->CurrentLevelTemplate) app->Quit();
    Frames(2);
    app->TryStartLevel(app->metaDef->levelsGroups.front()->levels.front());
    // Waits at most 300 frames, five seconds of game time, and stops as soon as play begins.
    for (int i = 0; i < 300 && !Playing(); ++i) Frames(1);
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_TRUE(Playing());
  }
  void Tap(Vector2 at) {
    // Press and release fall in different frames, so the scene sees the pointer held for one frame
    // before it is let go.
    Input::InjectPointerDown(at);
    Frames(1);
    Input::InjectPointerUp(at);
    Frames(2);
  }

  fs::path dir;
  ShareSheet::Handler oldShare;
  Application::UrlHandler oldUrl;
  std::unique_ptr<Scene> scene;
  AppController* app = nullptr;
  CoreController* core = nullptr;
  int throws = 0;
};

}  // namespace game_scene
using game_scene::GameSceneTest;
