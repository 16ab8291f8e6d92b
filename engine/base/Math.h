#pragma once
// Vectors and rotations. Euler angles are degrees applied about z, then x, then y (y up).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

inline constexpr Quaternion IdentityRotation() { return Quaternion(1, 0, 0, 0); }

Quaternion EulerToQuaternion(const Vector3& degrees);
Vector3 QuaternionToEuler(const Quaternion& q);  // each angle in [0, 360)
Quaternion AngleAxis(float degrees, const Vector3& axis);

// The all-zero quaternion stands for "no rotation given"; applied it means identity.
Quaternion SanitizeRotation(const Quaternion& q);

float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float Clamp01(float v);

}  // namespace Engine
