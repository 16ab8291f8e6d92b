#pragma once
// The kit's camera background: a screen-filling grid far in front of the kit's camera that
// shows what the device's camera sees. The emulator has no camera, so it makes the picture
// itself: an emulated room (wooden floor with a rug, walls, ceiling) seen from the device's
// pose, one colour per grid vertex, redrawn when the device moves. With cellPixels set the grid
// follows the screen (a vertex every few pixels), so boards and the rug keep sharp edges.
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {

class ARCameraDevice;
class Camera;
class Mesh;

class ARBackgroundPlane : public Component {
public:
  int columns = 48;
  int rows = 80;
  float cellPixels = 0;  // > 0: columns and rows from the screen's size, one cell this wide
  float distanceRatio = 0.9f;  // of the camera's far plane
  float roomHalfSize = 4;      // the room is a square around the floor's origin
  float roomHeight = 2.6f;

  void Fields(Archive& ar) override;

  // The emulated camera picture along a world-space ray from the device.
  Color32 RoomColor(const Vector3& worldOrigin, const Vector3& worldDirection) const;
  std::shared_ptr<Mesh> mesh() const { return grid; }

protected:
  void Awake() override;
  void LateUpdate() override;

private:
  ARCameraDevice* Device() const;
  std::pair<int, int> ScreenGrid() const;
  void Rebuild(const Camera& cam);
  void Repaint(const Camera& cam);

  std::shared_ptr<Mesh> grid;
  float builtFov = -1, builtAspect = -1, builtDistance = -1;
  Matrix4x4 paintedPose{0.0f};
  Vector3 paintedOffset{1e30f, 0, 0};
};

}  // namespace Engine
