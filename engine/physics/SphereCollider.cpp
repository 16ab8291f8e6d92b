/*
 * Feeds a ball collider's fields to the archive and turns them into a Bullet sphere sized for the
 * object's scale.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/physics/BulletGlue.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

VERMELO_COMPONENT(SphereCollider, "SphereCollider");

void SphereCollider::Fields(Archive& ar) {
  Collider::Fields(ar);
  ar("center", center);
  ar("radius", radius);
}

Collider::ShapeParams SphereCollider::Params() const {
  ShapeParams p;
  p.a = radius;
  return p;
}

bool SphereCollider::BuildShape(ColliderShape& out, const Vector3& scale) const {
  // Absolute values keep a mirrored axis from giving a negative size: scale (1, -3, 2) yields 3,
  // so radius 0.5 builds a ball of radius 1.5.
  const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  out.shape = std::make_unique<btSphereShape>(std::max(radius, 0.0f) * s);
  return true;
}

}  // namespace Engine
