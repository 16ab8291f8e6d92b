/*
 * Places content by shifting the room so that the hit spot falls on the anchor, which does not
 * move itself. The anchor is then marked as placed and activated, and only after that is the event
 * raised, so listeners find it ready.
 */
#include "engine/services/ar/ARContentPositioning.h"

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ar/ARAnchor.h"
#include "engine/services/ar/ARCameraDevice.h"

namespace Engine {

VERMELO_COMPONENT(ARContentPositioning, "ARContentPositioning");

void ARContentPositioning::Fields(Archive& ar) {
  ar("anchorStage", anchorStage);
  ar("device", device);
  ar("onContentPlaced", onContentPlaced);
}

void ARContentPositioning::PositionContentAtPlaneAnchor(const HitTestResult& hit) {
  ARAnchor* anchor = anchorStage.get();
  if (!anchor) {
    Log::Warning("The content has no anchor to be placed on", this);
    return;
  }
  // The hit is in world space under the current offset, so it is turned back into room coordinates
  // before that offset is replaced.
  if (ARCameraDevice* cam = device ? device.get() : ARCameraDevice::Active())
    cam->RecentreWorld(cam->WorldToRoom(hit.position), anchor->transform()->position());
  anchor->SetPlaced(true);
  anchor->gameObject()->SetActive(true);
  onContentPlaced.Invoke(anchor->gameObject());
}

}  // namespace Engine
