#pragma once
// Starts and stops AR sessions during play: asks for the camera where the platform needs it,
// loads the AR scene on top of the game scene, hands its controller the game core and cameras,
// and unloads it again. The rest of the game reads the session state here and hears its start
// and stop; the shell stops it when the player leaves the level.
#include <string>

#include "ar/ARController.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "shell/AppController.h"

class CoreController;

class ARDirector : public Engine::Component, public AppController::ArView {
public:
  static constexpr const char* CAMERA_PERMISSION = "android.permission.CAMERA";

  // Designer references.
  Engine::Ref<CoreController> core;
  Engine::Ref<Engine::Transform> followingCamTransform;
  Engine::Ref<Engine::Camera> followingCam;
  Engine::Ref<Engine::GameObject> arRef;
  std::string arSceneName;

  // The running session's controller; empty while AR is off.
  Engine::Ref<ARController> controller;

  Engine::Event<> onStart;
  Engine::Event<> onStop;
  // A start that ended with no session: the camera refused, the AR scene missing or broken.
  // (Not raised when the player called the start off.)
  Engine::Event<> onStartFailed;

  void Fields(Engine::Archive& ar) override;

  bool IsArOn() const { return bool(controller); }
  bool IsTracking() const { return IsArOn() && (controller->IsTracking() || controller->Placed()); }
  // A session is on its way: the camera permission asked, or the AR scene still loading, and
  // not called off since.
  bool IsStarting() const { return (starting || askingPermission) && !startCancelled; }

  // Stops a running or starting session, otherwise starts one.
  void ToggleAr();
  void StartAr();
  void StopAr() override;
  void HideArIndicator() override;

  // The director the app controller knows, if it is one.
  static ARDirector* Of(AppController* app);

protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  bool CheckPermissions();
  void RequestPermission();
  Engine::Routine Init();
  Engine::Routine InitNextFrame();
  void PlugIn();

  bool starting = false;
  bool askingPermission = false;
  // A stop asked while the scene loads or the permission is asked: the load is undone when it
  // finishes, a later grant starts nothing.
  bool startCancelled = false;
  void StartFailed();
};
