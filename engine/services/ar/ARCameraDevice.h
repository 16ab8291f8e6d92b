#pragma once
// The AR kit's camera. On a phone it is the device: its pose comes from the tracker. Here it
// is the emulator's virtual device standing in an emulated room whose floor is the ground
// plane; the player moves it with the keys (arrows orbit the floor point in view, W/S walk in
// and out, Q/E lower and raise it) and tests move it by script. It also runs the kit: it
// finishes the runtime's initialisation and announces that tracking has started.
//
// Room and world: the tracker knows the room, the game knows the world. They are one until
// content is placed, when the kit moves the room under the world so that the placed spot
// lands on the anchor, the way a kit whose world centre is the anchor does.
#include "engine/base/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace Engine {

class ARCameraDevice : public Component {
public:
  // Designer settings.
  float floorHeight = 0;              // the room's floor, room coordinates
  float maxHitDistance = 25;          // hit tests farther than this find no plane
  bool emulatorControls = true;       // the keys move the device
  float keyOrbitSpeed = 60;           // degrees per second
  float moveSpeed = 1.5f;             // units per second

  void Fields(Archive& ar) override;

  // The device in the room. The designer's transform is the starting pose.
  const Vector3& devicePosition() const { return roomPosition; }
  const Quaternion& deviceRotation() const { return roomRotation; }
  void SetDevicePose(const Vector3& roomPos, const Quaternion& roomRot);
  void LookAt(const Vector3& roomTarget);
  // Turns around the floor point at the view centre (or a point ahead when no floor is seen);
  // the elevation stays between 5 and 85 degrees above the floor.
  void Orbit(float yawDegrees, float pitchDegrees);
  // Along the device's own axes; it stays a little above the floor.
  void Move(const Vector3& localDelta);

  // World = room + offset.
  const Vector3& worldOffset() const { return offset; }
  void RecentreWorld(const Vector3& roomPoint, const Vector3& worldPoint);
  Vector3 RoomToWorld(const Vector3& p) const { return p + offset; }
  Vector3 WorldToRoom(const Vector3& p) const { return p - offset; }
  float FloorWorldHeight() const { return floorHeight + offset.y; }

  Camera* camera() const { return GetComponent<Camera>(); }
  // The tracker runs (the runtime is initialised and this camera has started).
  bool IsRunning() const { return running; }
  // Where the ray through the screen pixel meets the floor, in world space.
  bool RaycastFloor(const Vector2& pixel, Vector3& worldHit) const;
  // Whether a world point is in front of the device and inside its picture.
  bool SeesPoint(const Vector3& worldPoint) const;

  // The running kit camera, else the last one created.
  static ARCameraDevice* Active();

protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  void ApplyPose();
  void ReadKeys();
  Vector3 OrbitPivot() const;

  Vector3 roomPosition{0, 0, 0};
  Quaternion roomRotation = IdentityRotation();
  Vector3 offset{0, 0, 0};
  bool running = false;
};

}  // namespace Engine
