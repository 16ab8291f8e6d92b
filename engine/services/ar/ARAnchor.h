#pragma once
// The kit's anchor: a trackable on the ground plane on which content is placed. Its tracking
// status follows what the device sees: before placement, whether the floor is in view at all
// (DETECTED) or not (NO_POSE); once placed, whether the anchor itself is in view (TRACKED) or
// out of view (NO_POSE, the emulator does not extend tracking).
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/services/ar/ARRuntime.h"

namespace Engine {

class ARCameraDevice;

class ARAnchor : public Component {
public:
  Ref<ARCameraDevice> device;  // the kit's camera; the active one when empty

  Event<TrackingStatus> onStatusChanged;

  void Fields(Archive& ar) override;

  TrackingStatus Status() const { return status; }
  bool IsPlaced() const { return placed; }
  // The kit placed content here (moved it onto the plane) or took it away.
  void SetPlaced(bool value);
  // Like the kit's trackable handler registration; the handler hears every status change.
  ListenerId RegisterOnStatusChanged(const Object* owner, std::function<void(TrackingStatus)> handler) {
    return onStatusChanged.AddListener(owner, std::move(handler));
  }

protected:
  void LateUpdate() override;

private:
  TrackingStatus status = TrackingStatus::NO_POSE;
  bool placed = false;
};

}  // namespace Engine
