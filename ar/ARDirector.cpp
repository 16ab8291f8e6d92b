#include "ar/ARDirector.h"

#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/assets/SceneOperation.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/services/android/AndroidPermissions.h"

using Engine::Log;

VERMELO_COMPONENT(ARDirector, "ARDirector");

void ARDirector::Fields(Engine::Archive& ar) {
  ar("core", core);
  ar("followingCamTransform", followingCamTransform);
  ar("followingCam", followingCam);
  ar("arRef", arRef);
  ar("arSceneName", arSceneName);
  ar("onStart", onStart);
  ar("onStop", onStop);
  ar("onStartFailed", onStartFailed);
}

ARDirector* ARDirector::Of(AppController* app) {
  return app ? dynamic_cast<ARDirector*>(app->arDirector) : nullptr;
}

void ARDirector::Awake() {
  if (arRef) arRef->SetActive(false);
  PlugIn();
}

// The app controller may be created after this object; Start tries again.
void ARDirector::Start() { PlugIn(); }

void ARDirector::PlugIn() {
  if (AppController* app = AppController::Instance(); app && !app->arDirector) app->arDirector = this;
}

// Switching the director off stops its routines: a load under way would leave the AR scene
// behind with nobody to own it, and the director would think it still starting.
void ARDirector::OnDisable() {
  if (!starting) return;
  starting = false;
  if (Engine::Scene* scene = gameObject()->scene()) Engine::SceneOperation::UnloadSceneAsync(arSceneName, *scene);
}

void ARDirector::OnDestroy() {
  if (AppController* app = AppController::Instance(); app && app->arDirector == this) app->arDirector = nullptr;
}

// A session still loading counts as on: switching off then calls it off.
void ARDirector::ToggleAr() {
  if (controller || IsStarting()) StopAr();
  else StartAr();
}

void ARDirector::StartAr() {
  Log::Info("StartAr", this);
  if (controller) StopAr();
  // A second start while the scene loads would load a second AR scene.
  if (starting || askingPermission) {
    startCancelled = false;
    return;
  }
  if (CheckPermissions()) {
    StartCoroutine(Init());
    return;
  }
  RequestPermission();
}

bool ARDirector::CheckPermissions() {
  if (Engine::Application::platform() != Engine::RuntimePlatform::Android) return true;
  return Engine::AndroidPermissions::HasUserAuthorizedPermission(CAMERA_PERMISSION);
}

void ARDirector::RequestPermission() {
  Engine::Ref<ARDirector> self(this);
  Engine::AndroidPermissions::Callbacks callbacks;
  // Each answer ends the question; the start goes on only if nobody called it off meanwhile.
  auto answered = [](ARDirector* d) {
    d->askingPermission = false;
    const bool cancelled = d->startCancelled;
    d->startCancelled = false;
    return !cancelled;
  };
  callbacks.PermissionGranted = [self, answered](const std::string&) {
    // The answer may come after the director or its object went away.
    ARDirector* d = self.get();
    if (!d || !answered(d)) return;
    if (d->gameObject()->activeInHierarchy()) d->StartCoroutine(d->InitNextFrame());
    else d->StartFailed();
  };
  callbacks.PermissionDenied = [self, answered](const std::string&) {
    Log::Info("Permission denied by user", self.get());
    if (ARDirector* d = self.get(); d && answered(d)) d->StartFailed();
  };
  callbacks.PermissionDeniedAndDontAskAgain = [self, answered](const std::string&) {
    Log::Info("Permission denied by user, don't ask again", self.get());
    if (ARDirector* d = self.get(); d && answered(d)) d->StartFailed();
  };
  askingPermission = true;
  startCancelled = false;
  Engine::AndroidPermissions::RequestUserPermission(CAMERA_PERMISSION, callbacks);
}

Engine::Routine ARDirector::InitNextFrame() {
  co_await Engine::WaitForEndOfFrame{};
  co_await Init();
}

Engine::Routine ARDirector::Init() {
  if (starting || controller) co_return;  // a session came up while the answer was pending
  Log::Info("Init AR", this);
  starting = true;
  startCancelled = false;
  if (Engine::ARRuntime::initState() == Engine::ARRuntime::InitState::NOT_INITIALIZED) {
    Log::Info("Initialising the AR tracking kit", this);
    Engine::ARRuntime::Initialize();
  }
  Engine::Scene& scene = *gameObject()->scene();
  auto load = Engine::SceneOperation::LoadSceneAsync(arSceneName, scene);
  while (!load->isDone()) co_await Engine::WaitForEndOfFrame{};
  starting = false;
  if (load->failed()) {  // logged by the load
    if (!startCancelled) StartFailed();
    co_return;
  }

  // The new scene's own controller: one of a session being stopped may still be there until
  // the end of the frame.
  ARController* found = nullptr;
  for (Engine::GameObject* root : load->roots())
    if ((found = root->GetComponentInChildren<ARController>(true))) break;
  for (Engine::GameObject* root : scene.RootObjects()) {
    if (found) break;
    if (auto* c = root->GetComponentInChildren<ARController>(true); c && !c->IsDestroyed()) found = c;
  }
  if (!found || startCancelled) {
    Engine::SceneOperation::UnloadSceneAsync(arSceneName, scene);
    if (!found) {
      Log::Error("The AR scene " + arSceneName + " has no ARController", this);
      if (!startCancelled) StartFailed();
    }
    co_return;
  }
  controller.Reset(found);
  controller->Setup(core.get(), followingCamTransform.get(), followingCam.get());
  controller->InitAR();
  onStart.Invoke();
  if (arRef) arRef->SetActive(true);
}

void ARDirector::StopAr() {
  if (starting || askingPermission) startCancelled = true;
  if (!controller) return;
  controller->StopAr();
  Engine::Destroy(controller->gameObject());
  controller.Reset();
  onStop.Invoke();
  if (arRef) arRef->SetActive(false);
  Engine::SceneOperation::UnloadSceneAsync(arSceneName, *gameObject()->scene());
}

void ARDirector::StartFailed() { onStartFailed.Invoke(); }

void ARDirector::HideArIndicator() {
  if (arRef) arRef->SetActive(false);
}

namespace {
struct ARDirectorMethods {
  ARDirectorMethods() {
    using Engine::ComponentRegistry;
    auto self = [](Engine::Object* o) { return dynamic_cast<ARDirector*>(o); };
    ComponentRegistry::RegisterMethod("ARDirector", "ToggleAr", [self](Engine::Object* o, const auto&) {
      if (auto* d = self(o)) d->ToggleAr();
    });
    ComponentRegistry::RegisterMethod("ARDirector", "StartAr", [self](Engine::Object* o, const auto&) {
      if (auto* d = self(o)) d->StartAr();
    });
    ComponentRegistry::RegisterMethod("ARDirector", "StopAr", [self](Engine::Object* o, const auto&) {
      if (auto* d = self(o)) d->StopAr();
    });
    ComponentRegistry::RegisterMethod("ARDirector", "HideArIndicator", [self](Engine::Object* o, const auto&) {
      if (auto* d = self(o)) d->HideArIndicator();
    });
  }
} arDirectorMethods;
}  // namespace
