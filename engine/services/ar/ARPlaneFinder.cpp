/*
 * Turns screen points into floor hits and passes them on, first to the event's listeners and then
 * to the content placement. PerformHitTest tries at once and stores a point that misses; Update
 * retries it and also keeps the indicator at the view centre.
 */
#include "engine/services/ar/ARPlaneFinder.h"

#include "engine/assets/Archive.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ar/ARCameraDevice.h"
#include "engine/services/ar/ARContentPositioning.h"

namespace Engine {

VERMELO_COMPONENT(ARPlaneFinder, "ARPlaneFinder");

void ARPlaneFinder::Fields(Archive& ar) {
  ar("planeIndicator", planeIndicator);
  ar("device", device);
  ar("contentPositioning", contentPositioning);
}

bool ARPlaneFinder::TryHit(const Vector2& screenPoint) {
  ARCameraDevice* cam = device ? device.get() : ARCameraDevice::Active();
  if (!cam || !cam->IsRunning()) return false;
  Vector3 at;
  if (!cam->RaycastFloor(screenPoint, at)) return false;
  HitTestResult hit;
  hit.position = at;
  onInteractiveHitTest.Invoke(hit);
  if (contentPositioning) contentPositioning->PositionContentAtPlaneAnchor(hit);
  return true;
}

bool ARPlaneFinder::PerformHitTest(const Vector2& screenPoint) {
  // Success also drops an older waiting point, and a miss overwrites it, so at most one request
  // waits.
  if (TryHit(screenPoint)) {
    pending.reset();
    return true;
  }
  pending = screenPoint;
  return false;
}

void ARPlaneFinder::Update() {
  ARCameraDevice* cam = device ? device.get() : ARCameraDevice::Active();
  Vector3 centre;
  // The raycast fills centre only when it succeeds, so centre is used below only if planeInView is
  // true.
  planeInView = cam && cam->IsRunning() &&
                cam->RaycastFloor(Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f), centre);
  if (GameObject* indicator = planeIndicator.get()) {
    if (indicator->activeSelf() != planeInView) indicator->SetActive(planeInView);
    if (planeInView) indicator->transform()->SetPosition(centre);
  }
  if (pending && TryHit(*pending)) pending.reset();
}

}  // namespace Engine
