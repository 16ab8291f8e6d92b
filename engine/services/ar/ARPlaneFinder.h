#pragma once
// The kit's ground-plane finder. While the tracker runs it shows its plane indicator where
// the view centre meets the floor. A hit test at a screen point that meets the floor hands
// the hit to the content placement; one asked before a plane is found waits and is tried
// again each frame while the finder is active, as the kit keeps the player's request until
// it has a plane to answer it with.
#include <optional>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/services/ar/ARRuntime.h"

namespace Engine {

class ARCameraDevice;
class ARContentPositioning;

class ARPlaneFinder : public Component {
public:
  Ref<GameObject> planeIndicator;
  Ref<ARCameraDevice> device;  // the active kit camera when empty
  Ref<ARContentPositioning> contentPositioning;
  // Every hit test that met the plane, before the content is placed.
  Event<HitTestResult> onInteractiveHitTest;

  void Fields(Archive& ar) override;

  // True when the hit met the plane now; false when it waits for one.
  bool PerformHitTest(const Vector2& screenPoint);
  bool HasPendingHitTest() const { return pending.has_value(); }
  // The floor is seen at the view centre.
  bool PlaneInView() const { return planeInView; }

protected:
  void Update() override;

private:
  bool TryHit(const Vector2& screenPoint);

  std::optional<Vector2> pending;
  bool planeInView = false;
};

}  // namespace Engine
