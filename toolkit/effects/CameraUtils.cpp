/*
 * Works out how much of the world a perspective camera shows at a depth, from its distance and
 * vertical field of view. Width and vertical bounds both derive from the height. A null camera is
 * logged and gives a neutral result.
 */
#include "toolkit/effects/CameraUtils.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace Kesto::Toolkit {

namespace {
// Single precision on purpose: layouts were tuned against float results.
constexpr float Deg2Rad = 3.14159265358979f / 180.0f;

float HalfFovTan(const Engine::Camera* cam) { return std::tan(cam->fieldOfView * 0.5f * Deg2Rad); }

bool Check(const Engine::Camera* cam) {
  if (cam) return true;
  Engine::Log::Error("No camera to measure the view of");
  return false;
}
}  // namespace

float CameraUtils::GetFrustumHeightAtZ(const Engine::Camera* cam, float z) {
  if (!Check(cam)) return 0;
  return std::fabs(cam->transform()->position().z - z) * 2.0f * HalfFovTan(cam);
}

float CameraUtils::GetFrustumWidthAtZ(const Engine::Camera* cam, float z) {
  if (!Check(cam)) return 0;
  return GetFrustumHeightAtZ(cam, z) * cam->aspect();
}

CameraUtils::CamBounds CameraUtils::GetCamBounds(const Engine::Camera* cam, float z) {
  if (!Check(cam)) return {};
  float h = GetFrustumHeightAtZ(cam, z);
  float y = cam->transform()->position().y;
  return CamBounds{y + h * 0.5f, y - h * 0.5f};
}

float CameraUtils::GetCamZForFrustumWidthAtZ(const Engine::Camera* cam, float z, float width) {
  if (!Check(cam)) return z;
  // Solves the width formula for a camera on the lower-z side. With a half-angle tangent of 0.5,
  // aspect 2 and width 10 at z 0, the camera goes to -5.
  return z + width / (HalfFovTan(cam) * -2.0f * cam->aspect());
}

}  // namespace Kesto::Toolkit
