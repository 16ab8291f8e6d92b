/*
 * Carries an AR session through its states. InitAR opens it: it moves the plane indicator to the
 * AR layer, records and changes the core camera, and sends a first hit test. OnContentPlaced ends
 * the search for a floor and lets the follower drive the game camera; StopAr undoes the camera
 * changes. The flags started and placed decide whether a hit test goes through, and Setup must
 * come before InitAR, which without a core leaves the game's cameras alone.
 */
#include "ar/ARController.h"

#include "ar/ARCamFollower.h"
#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/services/ar/ARRuntime.h"

using Engine::GameObject;

VERMELO_COMPONENT(ARController, "ARController");

void ARController::Fields(Engine::Archive& ar) {
  ar("arCam", arCam);
  ar("contentPos", contentPos);
  ar("planeFinder", planeFinder);
  ar("camFollower", camFollower);
  ar("anchor", anchor);
}

int32_t ARController::NameToLayer(const std::string& name) {
  // The engine numbers layers only; these are the names the game gives them.
  static const std::pair<const char*, int32_t> layers[] = {
      {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}, {"Ball", 8}, {"AR", 9},
  };
  for (auto& [n, i] : layers)
    if (name == n) return i;
  return -1;
}

void ARController::Awake() {
  arLayer = NameToLayer(ArLayerName);
  if (camFollower) camFollower->SetEnabled(false);
  if (anchor) anchor->RegisterOnStatusChanged(this, [this](Engine::TrackingStatus s) { OnTrackableStatusChanged(s); });
}

void ARController::Start() {
  trackerStartedListener = Engine::ARRuntime::onStarted().AddListener(this, [this] { OnTrackerStarted(); });
}

void ARController::OnDestroy() {
  // The event belongs to the runtime, not to this component, and its listener holds a bare this,
  // so it has to go before the component does. An id of 0 means there is nothing to remove.
  if (trackerStartedListener) Engine::ARRuntime::onStarted().RemoveListener(trackerStartedListener);
  trackerStartedListener = 0;
}

void ARController::OnTrackerStarted() {
  if (planeFinder) planeFinder->gameObject()->SetActive(true);
}

bool ARController::IsTracking() const {
  return anchor && anchor->Status() > Engine::TrackingStatus::NO_POSE;
}

GameObject* ARController::EmulatorGroundPlane() {
  // Only a successful search is remembered; while the object is not found, each call walks the
  // scene again.
  if (!_emulatorGroundPlane) {
    // Inactive objects count too: the AR scene ships it switched off.
    Engine::Scene* scene = gameObject()->scene();
    if (scene)
      for (GameObject* root : scene->RootObjects()) {
        // The visitor returns true to go on and false to stop at the first match.
        root->VisitHierarchy(true, [&](const GameObject* go) {
          if (go->name != EmulatorGroundPlaneName) return true;
          _emulatorGroundPlane.Reset(const_cast<GameObject*>(go));
          return false;
        });
        if (_emulatorGroundPlane) break;
      }
  }
  return _emulatorGroundPlane.get();
}

int32_t ARController::GetProvider() const { return int32_t(Engine::ARRuntime::ActiveFusionProvider()); }

int32_t ARController::GetPlaneTrackingStatus() const {
  return anchor ? int32_t(anchor->Status()) : int32_t(Engine::TrackingStatus::NO_POSE);
}

void ARController::Setup(CoreController* coreController, Engine::Transform* followingCamTransform,
                         Engine::Camera* followingCam) {
  core.Reset(coreController);
  if (camFollower) camFollower->Setup(followingCamTransform, followingCam);
}

void ARController::InitAR() {
  if (planeFinder && arLayer >= 0)
    if (GameObject* indicator = planeFinder->planeIndicator.get()) {
      indicator->layer = arLayer;
      for (Engine::Transform* child : indicator->transform()->Children()) child->gameObject()->layer = arLayer;
    }
  if (core) {
    if (Engine::Camera* cam = core->cam.get()) {
      // Recorded before the lines below change them. A second InitAR needs a StopAr in between, or
      // the AR values would be recorded as the originals.
      coreCamClear = cam->clearFlags;
      coreCamMask = cam->cullingMask;
      coreCamRecorded = true;
      // Clearing nothing keeps the picture already drawn behind the model. The mask then loses
      // just the AR layer's bit: layer 9 is 1 << 9 = 512, and the other layers stay as they were.
      cam->clearFlags = Engine::CameraClearFlags::Nothing;
      // The AR camera draws its layer; seen again from the game camera's scaled pose it
      // would stand in front of the model.
      if (arLayer >= 0) cam->cullingMask &= ~int32_t(1u << arLayer);
    }
    if (Engine::Camera* bg = core->bgCam.get()) bg->SetEnabled(false);
  }
  // Both flags must be set before the hit test below, which is dropped unless the session is
  // started and nothing is placed.
  placed = false;
  started = true;
  if (GameObject* ground = EmulatorGroundPlane()) ground->SetActive(true);
  // The first try aims at the middle of the screen: (540, 960) on one of 1080 x 1920.
  HitTest(Engine::Vector2(Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.5f));
}

void ARController::HitTest(const Engine::Vector2& hitPos) {
  if (!started || placed || !planeFinder) return;
  planeFinder->PerformHitTest(hitPos);
}

void ARController::Update() { TrySetupBgPlane(); }

// Runs each frame because the plane may turn up under the AR camera only after the session has
// started; once bgPlane is filled, it returns at once.
void ARController::TrySetupBgPlane() {
  if (!started || bgPlane || !arCam) return;
  if (auto* found = arCam->GetComponentInChildren<Engine::ARBackgroundPlane>(true)) {
    bgPlane.Reset(found);
    if (arLayer >= 0) found->gameObject()->layer = arLayer;
  }
}

// The argument is ignored, which is why the method registered by name can pass null.
void ARController::OnContentPlaced(GameObject*) {
  placed = true;
  if (camFollower) camFollower->SetEnabled(true);
  if (GameObject* ground = EmulatorGroundPlane()) ground->SetActive(false);
  if (planeFinder) planeFinder->gameObject()->SetActive(false);
}

// Also works when InitAR never recorded a camera: the clear flags then fall back to Depth and the
// mask is left alone.
void ARController::StopAr() {
  if (core) {
    if (Engine::Camera* cam = core->cam.get()) {
      // With a backdrop camera the core camera clears depth only; a scene without one had
      // the core camera clear to its own colour, which it must do again.
      cam->clearFlags = coreCamRecorded ? coreCamClear : Engine::CameraClearFlags::Depth;
      if (coreCamRecorded) cam->cullingMask = coreCamMask;
    }
    if (Engine::Camera* bg = core->bgCam.get()) bg->SetEnabled(true);
  }
  coreCamRecorded = false;
  placed = false;
  started = false;
  if (camFollower) camFollower->Stop();
  if (GameObject* ground = EmulatorGroundPlane()) ground->SetActive(false);
}

namespace {
// The static object below registers these methods during static initialisation, so they can be
// called by name on a plain Object.
struct ARControllerMethods {
  ARControllerMethods() {
    using Engine::ComponentRegistry;
    // Gives null for an object of another type, and the call then does nothing.
    auto self = [](Engine::Object* o) { return dynamic_cast<ARController*>(o); };
    ComponentRegistry::RegisterMethod("ARController", "OnContentPlaced", [self](Engine::Object* o, const auto&) {
      if (auto* c = self(o)) c->OnContentPlaced(nullptr);
    });
    ComponentRegistry::RegisterMethod("ARController", "InitAR", [self](Engine::Object* o, const auto&) {
      if (auto* c = self(o)) c->InitAR();
    });
    ComponentRegistry::RegisterMethod("ARController", "StopAr", [self](Engine::Object* o, const auto&) {
      if (auto* c = self(o)) c->StopAr();
    });
  }
} arControllerMethods;
}  // namespace
