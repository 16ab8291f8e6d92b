#pragma once
// The small core game of the core tests with an AR director wired as the game scene wires
// it, loading the bundled AR scene. The throw origin rides on the game camera, so throws go
// where the camera looks in AR too.
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "ar/ARCamFollower.h"
#include "ar/ARController.h"
#include "ar/ARDirector.h"
#include "engine/assets/SceneOperation.h"
#include "engine/platform/Application.h"
#include "engine/services/ar/ARCameraDevice.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/services/android/AndroidPermissions.h"

struct ARWorld : CoreGameWorld {
  ARDirector* director = nullptr;
  Engine::GameObject* arRef = nullptr;
  int starts = 0, stops = 0;
  Engine::RuntimePlatform platformBefore = Engine::Application::platform();

  ARWorld() {
    using namespace Engine;
    ARRuntime::Reset();
    AndroidPermissions::Reset();
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    core->throwOrigin->SetParent(cam->transform(), false);
    core->throwOrigin->localPosition = {0, 0, 0.5f};
    core->throwOrigin->localRotation = IdentityRotation();

    GameObject* go = scene->CreateGameObject("AR Director");
    go->SetActive(false);
    arRef = scene->CreateGameObject("AR Indicator", go->transform());
    director = go->AddComponent<ARDirector>();
    director->core = core;
    director->followingCam = cam;
    director->followingCamTransform = cam->transform();
    director->arRef = arRef;
    director->arSceneName = "AR";
    go->SetActive(true);
    director->onStart.AddListener([this] { ++starts; });
    director->onStop.AddListener([this] { ++stops; });
  }
  ~ARWorld() {
    Engine::Application::SetPlatform(platformBefore);
    Engine::ARRuntime::Reset();
    Engine::AndroidPermissions::Reset();
  }

  void Play() {
    core->Warmup(levelTemplate, nullptr);
    core->Go();
  }
  ARController* Controller() const { return director->controller.get(); }
  bool Placed() const { return Controller() && Controller()->Placed(); }
  Engine::ARCameraDevice* Device() const {
    return Controller() ? Controller()->arCam->GetComponent<Engine::ARCameraDevice>() : nullptr;
  }
  int ArScenesLoaded() { return Engine::SceneOperation::LoadedCount("AR", *scene); }
  template <class T>
  std::vector<T*> AllInScene() {
    std::vector<T*> out;
    for (Engine::GameObject* root : scene->RootObjects())
      for (T* c : root->GetComponentsInChildren<T>(true)) out.push_back(c);
    return out;
  }
  // Starts AR and runs until the model stands on the floor.
  bool StartAndPlace() {
    director->StartAr();
    return RunUntil([&] { return Placed(); }, 2);
  }
};
