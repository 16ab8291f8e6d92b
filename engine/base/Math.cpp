/*
 * Converts between Euler angles in degrees and quaternions, and provides scalar helpers for
 * stepping and blending. EulerToQuaternion and QuaternionToEuler rely on the same rotation order,
 * so changing one means changing the other. Angles read back describe the same rotation but need
 * not be the numbers that went in.
 */
#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion EulerToQuaternion(const Vector3& d) {
  // Applied to a vector: first about z, then x, then y.
  Quaternion qy = AngleAxis(d.y, {0, 1, 0});
  Quaternion qx = AngleAxis(d.x, {1, 0, 0});
  Quaternion qz = AngleAxis(d.z, {0, 0, 1});
  return qy * qx * qz;
}

Vector3 QuaternionToEuler(const Quaternion& qIn) {
  Quaternion q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // m = Ry * Rx * Rz; m[col][row]. Element (row 1, col 2) = -sin(x).
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything in y.
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  auto wrap = [](float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // Adding 360 to a tiny negative angle such as -0.000001 rounds to exactly 360, which must
    // become 0.
    if (w >= 360.0f) w -= 360.0f;
    return w;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Quaternion SanitizeRotation(const Quaternion& q) {
  if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) return IdentityRotation();
  return q;
}

float MoveTowards(float current, float target, float maxDelta) {
  // Landing on the target prevents overshoot: from 1 to 2 by 0.4 gives 1.4, 1.8, 2.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0;
  return Clamp01((v - a) / (b - a));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace Engine
