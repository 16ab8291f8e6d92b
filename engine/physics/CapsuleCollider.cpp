/*
 * Turns a capsule's serialized centre, radius, height and axis into a Bullet capsule, with the
 * lossy scale baked into its dimensions rather than set on the shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/physics/BulletGlue.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

VERMELO_COMPONENT(CapsuleCollider, "CapsuleCollider");

void CapsuleCollider::Fields(Archive& ar) {
  Collider::Fields(ar);
  ar("center", center);
  ar("radius", radius);
  ar("height", height);
  ar("direction", direction);
}

// `center` is left out: ColliderPose applies it to the pose, so moving it needs no rebuild.
Collider::ShapeParams CapsuleCollider::Params() const {
  ShapeParams p;
  p.a = radius;
  p.b = height;
  p.i = direction;
  return p;
}

bool CapsuleCollider::BuildShape(ColliderShape& out, const Vector3& scale) const {
  const int axis = direction >= 0 && direction <= 2 ? direction : 1;
  const Vector3 s = glm::abs(scale);
  // The round section cannot become an ellipse, so the larger scale wins: (2, 3, 1) along y gives
  // max(1, 2) = 2.
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = std::max(radius, 0.0f) * across;
  const float h = std::max(height, 0.0f) * s[axis];
  const float between = std::max(h - 2 * r, 0.0f);  // Bullet's height is between the caps
  if (axis == 0)
    out.shape = std::make_unique<btCapsuleShapeX>(r, between);
  else if (axis == 2)
    out.shape = std::make_unique<btCapsuleShapeZ>(r, between);
  else
    out.shape = std::make_unique<btCapsuleShape>(r, between);
  return true;
}

}  // namespace Engine
