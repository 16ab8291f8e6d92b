/*
 * Works out the anchor's tracking status once a frame from the AR camera and raises an event when
 * it differs from the last one. SetPlaced only sets a flag, so its effect shows at the next
 * LateUpdate. Without a running camera the status falls back to NO_POSE.
 */
#include "engine/services/ar/ARAnchor.h"

#include "engine/assets/Archive.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ar/ARCameraDevice.h"

namespace Engine {

VERMELO_COMPONENT(ARAnchor, "ARAnchor");

void ARAnchor::Fields(Archive& ar) { ar("device", device); }

void ARAnchor::SetPlaced(bool value) { placed = value; }

// After the device has moved this frame.
void ARAnchor::LateUpdate() {
  ARCameraDevice* cam = device ? device.get() : ARCameraDevice::Active();
  TrackingStatus now = TrackingStatus::NO_POSE;
  if (cam && cam->IsRunning()) {
    if (placed) {
      if (cam->SeesPoint(transform()->position())) now = TrackingStatus::TRACKED;
    } else {
      Vector3 hit;
      if (cam->RaycastFloor(Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f), hit))
        now = TrackingStatus::DETECTED;
    }
  }
  if (now == status) return;
  // Stored before the event, so a handler that reads Status() gets the new value.
  status = now;
  onStatusChanged.Invoke(status);
}

}  // namespace Engine
