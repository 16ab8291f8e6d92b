/*
 * Holds the device's pose in room coordinates and writes it, plus the world offset, to the
 * transform; the transform is read back only in Awake, as the starting pose. Each Update completes
 * the runtime's initialisation if it is under way, starts this camera, reads the keys and applies
 * the pose. Keys and scripts change the room pose through the same methods. The floor raycast and
 * the visibility test go through the Camera component and work in world space.
 */
#include "engine/services/ar/ARCameraDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/time/Time.h"

namespace Engine {

VERMELO_COMPONENT(ARCameraDevice, "ARCameraDevice");

namespace {
Ref<ARCameraDevice>& Last() {
  static Ref<ARCameraDevice> last;
  return last;
}
Ref<ARCameraDevice>& Running() {
  static Ref<ARCameraDevice> running;
  return running;
}
constexpr float kMinElevation = 5, kMaxElevation = 85, kMinHeight = 0.05f;
}  // namespace

void ARCameraDevice::Fields(Archive& ar) {
  ar("floorHeight", floorHeight);
  ar("maxHitDistance", maxHitDistance);
  ar("emulatorControls", emulatorControls);
  ar("keyOrbitSpeed", keyOrbitSpeed);
  ar("moveSpeed", moveSpeed);
}

ARCameraDevice* ARCameraDevice::Active() {
  // A camera that stops stays in this reference, so its running flag has to be checked as well.
  if (ARCameraDevice* r = Running().get(); r && r->running) return r;
  return Last().get();
}

void ARCameraDevice::Awake() {
  roomPosition = transform()->localPosition;
  roomRotation = transform()->localRotation;
  Last().Reset(this);
}

void ARCameraDevice::Update() {
  if (ARRuntime::initState() == ARRuntime::InitState::INITIALIZING) ARRuntime::CompleteInitialization();
  if (!running && ARRuntime::initState() == ARRuntime::InitState::INITIALIZED) {
    // The flag and the reference are set before the announcement, so a listener already finds this
    // camera running and active. A camera that was disabled passes through here again at its next
    // Update.
    running = true;
    Running().Reset(this);
    ARRuntime::NotifyStarted();
  }
  if (emulatorControls) ReadKeys();
  ApplyPose();
}

void ARCameraDevice::OnDisable() {
  // Lets OnDestroy call this again after a normal disable without reporting a second stop to the
  // runtime's count.
  if (!running) return;
  running = false;
  ARRuntime::NotifyStopped();
}

void ARCameraDevice::OnDestroy() { OnDisable(); }

void ARCameraDevice::ApplyPose() {
  transform()->localPosition = roomPosition + offset;
  transform()->localRotation = roomRotation;
}

void ARCameraDevice::SetDevicePose(const Vector3& roomPos, const Quaternion& roomRot) {
  roomPosition = roomPos;
  roomRotation = SanitizeRotation(roomRot);
  ApplyPose();
}

void ARCameraDevice::LookAt(const Vector3& roomTarget) {
  Vector3 dir = roomTarget - roomPosition;
  // A target at the device's own position gives no direction to normalise, so the rotation is
  // kept.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // Straight down or up has no heading; keep the current one.
  Vector3 up = std::abs(dir.y) > 0.999f ? roomRotation * Vector3(0, 0, 1) : Vector3(0, 1, 0);
  roomRotation = SanitizeRotation(glm::quatLookAtLH(dir, up));
  ApplyPose();
}

Vector3 ARCameraDevice::OrbitPivot() const {
  Vector3 forward = roomRotation * Vector3(0, 0, 1);
  if (forward.y < -1e-4f) {
    // Distance along the view to the floor: from height 1.5 with forward.y = -0.5 it is 3. The
    // check above keeps level views away from a division by almost zero.
    float t = (floorHeight - roomPosition.y) / forward.y;
    if (t > 0 && t <= maxHitDistance) return roomPosition + forward * t;
  }
  // With no floor in reach, takes a point 2 units ahead and moves it to floor height. From (0,
  // 1.5, 0) looking level along +Z, the pivot is (0, 0, 2).
  Vector3 ahead = roomPosition + forward * 2.0f;
  ahead.y = floorHeight;
  return ahead;
}

void ARCameraDevice::Orbit(float yawDegrees, float pitchDegrees) {
  Vector3 pivot = OrbitPivot();
  Vector3 d = roomPosition - pivot;
  float dist = glm::length(d);
  if (dist < 1e-4f) return;
  // Moves the device on a sphere around the pivot, at an unchanged distance. Heading is measured
  // from +Z towards +X, which is why sine goes with x and cosine with z below.
  float heading = std::atan2(d.x, d.z) + glm::radians(yawDegrees);
  float elevation = glm::degrees(std::asin(std::clamp(d.y / dist, -1.0f, 1.0f))) + pitchDegrees;
  // A pitch of 10 from 80 degrees stops at 85. Its sine, 0.996, is under the 0.999 limit in
  // LookAt, so the view keeps the ordinary up vector.
  elevation = glm::radians(std::clamp(elevation, kMinElevation, kMaxElevation));
  roomPosition = pivot + dist * Vector3(std::cos(elevation) * std::sin(heading), std::sin(elevation),
                                        std::cos(elevation) * std::cos(heading));
  LookAt(pivot);
}

void ARCameraDevice::Move(const Vector3& localDelta) {
  roomPosition += roomRotation * localDelta;
  // Walking forward while looking down also lowers the device; here it stops just above the floor
  // and can still slide along it.
  roomPosition.y = std::max(roomPosition.y, floorHeight + kMinHeight);
  ApplyPose();
}

void ARCameraDevice::RecentreWorld(const Vector3& roomPoint, const Vector3& worldPoint) {
  // Replaces the old offset instead of adding to it, and leaves the room pose alone. Room point
  // (1, 0, 3) tied to world (0, 0, 0) gives (-1, 0, -3).
  offset = worldPoint - roomPoint;
  ApplyPose();
}

bool ARCameraDevice::RaycastFloor(const Vector2& pixel, Vector3& worldHit) const {
  Camera* cam = camera();
  if (!cam) return false;
  Ray ray = cam->ScreenPointToRay(Vector3(pixel, 0));
  // Level and rising rays never meet the floor ahead, and a tiny slope would blow up the division
  // below.
  if (ray.direction.y > -1e-4f) return false;
  float t = (FloorWorldHeight() - ray.origin.y) / ray.direction.y;
  if (t < 0 || t > maxHitDistance) return false;
  worldHit = ray.origin + ray.direction * t;
  return true;
}

bool ARCameraDevice::SeesPoint(const Vector3& worldPoint) const {
  Camera* cam = camera();
  if (!cam) return false;
  Vector3 v = cam->WorldToViewportPoint(worldPoint);
  // Depth is tested too, since a point behind the camera can still project into the 0 to 1 range.
  return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

void ARCameraDevice::ReadKeys() {
  float dt = Time::deltaTime();
  if (dt <= 0) return;
  float yaw = 0, pitch = 0;
  if (Input::GetKey(KeyCode::LeftArrow)) yaw -= 1;
  if (Input::GetKey(KeyCode::RightArrow)) yaw += 1;
  if (Input::GetKey(KeyCode::UpArrow)) pitch += 1;
  if (Input::GetKey(KeyCode::DownArrow)) pitch -= 1;
  // Orbiting comes first, so a move in the same frame follows the new rotation. At 60 degrees per
  // second, a frame of 0.02 s turns 1.2 degrees.
  if (yaw != 0 || pitch != 0) Orbit(yaw * keyOrbitSpeed * dt, pitch * keyOrbitSpeed * dt);
  Vector3 move{0, 0, 0};
  if (Input::GetKey(KeyCode::W)) move.z += 1;
  if (Input::GetKey(KeyCode::S)) move.z -= 1;
  if (Input::GetKey(KeyCode::E)) move.y += 1;
  if (Input::GetKey(KeyCode::Q)) move.y -= 1;
  if (move != Vector3(0, 0, 0)) Move(move * moveSpeed * dt);
}

}  // namespace Engine
