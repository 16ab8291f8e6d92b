#pragma once
// Drives the game's camera from the AR camera once the model is placed: the game camera takes
// the AR camera's projection and its pose around the anchor, scaled down by cameraScale, so
// the model at the anchor is seen where the real floor is. Stop puts the game camera back.
#include "engine/base/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

class ARCamFollower : public Engine::Component {
public:
  // Designer references.
  Engine::Ref<Engine::Camera> arCam;
  Engine::Ref<Engine::Transform> anchor;
  float cameraScale = 1;  // AR-world units per game-world unit

  // Set up by Setup.
  Engine::Ref<Engine::Transform> follower;
  Engine::Ref<Engine::Camera> followerCam;
  Engine::Matrix4x4 originalProjMatrix{1.0f};
  Engine::Vector3 originialPos{0, 0, 0};
  Engine::Quaternion originialRot = Engine::IdentityRotation();

  void Fields(Engine::Archive& ar) override;

  void Setup(Engine::Transform* followingCamTransform, Engine::Camera* followingCam);
  void Stop();

protected:
  // After the AR camera has moved this frame.
  void LateUpdate() override;

private:
  // The game camera built its projection from its own fields; it goes back to doing so.
  bool originalProjWasOverride = false;
};
