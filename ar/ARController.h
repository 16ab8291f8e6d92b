#pragma once
// The AR scene's side of a session: runs the kit's ground-plane finder, switches the game's
// cameras into AR mode and back, and records whether the model has been placed. The director
// in the game scene finds it when the AR scene has loaded and hands it the game core.
#include <cstdint>

#include "engine/base/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/services/ar/ARAnchor.h"
#include "engine/services/ar/ARBackgroundPlane.h"
#include "engine/services/ar/ARContentPositioning.h"
#include "engine/services/ar/ARPlaneFinder.h"

class ARCamFollower;
class CoreController;

class ARController : public Engine::Component {
public:
  // The name of the emulator's ground plane object, looked up once in the scene.
  static constexpr const char* EmulatorGroundPlaneName = "Emulator Ground Plane";
  // The render layer the AR camera draws (the camera picture, the plane indicator).
  static constexpr const char* ArLayerName = "AR";

  // Designer references.
  Engine::Ref<Engine::Camera> arCam;
  Engine::Ref<Engine::ARContentPositioning> contentPos;
  Engine::Ref<Engine::ARPlaneFinder> planeFinder;
  Engine::Ref<ARCamFollower> camFollower;
  Engine::Ref<Engine::ARAnchor> anchor;

  bool started = false;
  Engine::Ref<CoreController> core;
  Engine::Ref<Engine::GameObject> _emulatorGroundPlane;
  Engine::Ref<Engine::ARBackgroundPlane> bgPlane;
  int32_t arLayer = -1;

  void Fields(Engine::Archive& ar) override;

  bool Placed() const { return placed; }
  // The anchor has a pose (any status from LIMITED up).
  bool IsTracking() const;
  Engine::GameObject* EmulatorGroundPlane();
  int32_t GetProvider() const;
  int32_t GetPlaneTrackingStatus() const;

  void Setup(CoreController* core, Engine::Transform* followingCamTransform, Engine::Camera* followingCam);
  void InitAR();
  void HitTest(const Engine::Vector2& hitPos);
  // The kit has put the content on the plane.
  void OnContentPlaced(Engine::GameObject* placed);
  void StopAr();

  // The game's render layers by name; -1 for a name it does not have.
  static int32_t NameToLayer(const std::string& name);

protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  void OnTrackerStarted();
  void OnTrackableStatusChanged(Engine::TrackingStatus) {}
  void TrySetupBgPlane();

  bool placed = false;
  Engine::ListenerId trackerStartedListener = 0;
  // What the core camera drew before AR, put back when it stops.
  Engine::CameraClearFlags coreCamClear = Engine::CameraClearFlags::Depth;
  int32_t coreCamMask = -1;
  bool coreCamRecorded = false;
};
