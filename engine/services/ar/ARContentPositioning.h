#pragma once
// The kit's content placement: given a hit on the ground plane, it puts the anchor's content
// there and announces it. The anchor stays where the designer put it (under the game's model)
// and the room is moved under it instead, so the hit spot and the anchor meet.
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/services/ar/ARRuntime.h"

namespace Engine {

class ARAnchor;
class ARCameraDevice;

class ARContentPositioning : public Component {
public:
  Ref<ARAnchor> anchorStage;
  Ref<ARCameraDevice> device;  // the active kit camera when empty
  // Raised with the anchor's object once the content stands on the plane.
  Event<GameObject*> onContentPlaced;

  void Fields(Archive& ar) override;

  void PositionContentAtPlaneAnchor(const HitTestResult& hit);
};

}  // namespace Engine
