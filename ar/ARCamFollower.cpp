/*
 * Borrows the game camera for the length of a session: Setup records its pose and projection,
 * LateUpdate overwrites them, and Stop writes the record back. Setup must run while the camera
 * still has its game view, since whatever it finds then is what Stop restores.
 */
#include "ar/ARCamFollower.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(ARCamFollower, "ARCamFollower");

void ARCamFollower::Fields(Engine::Archive& ar) {
  ar("arCam", arCam);
  ar("anchor", anchor);
  ar("cameraScale", cameraScale);
}

void ARCamFollower::Setup(Engine::Transform* followingCamTransform, Engine::Camera* followingCam) {
  follower.Reset(followingCamTransform);
  followerCam.Reset(followingCam);
  if (follower) {
    originialPos = follower->position();
    originialRot = follower->rotation();
  }
  if (followerCam) {
    originalProjMatrix = followerCam->projectionMatrix();
    originalProjWasOverride = followerCam->HasProjectionOverride();
  }
}

void ARCamFollower::LateUpdate() {
  if (!follower || !followerCam || !arCam) return;
  const Engine::Vector3 c = arCam->transform()->position();
  const Engine::Vector3 a = anchor ? anchor->position() : Engine::Vector3(0, 0, 0);
  // A zero scale would put the camera at infinity; treat it as the default.
  const float scale = cameraScale != 0 ? cameraScale : 1.0f;
  // With cameraScale 10, an anchor at x = 2 and the AR camera at x = 7, the follower lands at 2 +
  // 5 / 10 = 2.5.
  follower->localPosition = a + (c - a) * (1.0f / scale);
  follower->localRotation = arCam->transform()->localRotation;
  followerCam->SetProjectionMatrix(arCam->projectionMatrix());
}

void ARCamFollower::Stop() {
  // Switched off even when there is nothing to restore.
  SetEnabled(false);
  if (!follower || !followerCam) return;
  follower->localPosition = originialPos;
  follower->localRotation = originialRot;
  if (originalProjWasOverride) followerCam->SetProjectionMatrix(originalProjMatrix);
  else followerCam->ResetProjectionMatrix();
}
