#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/physics/BulletGlue.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

VERMELO_COMPONENT(BoxCollider, "BoxCollider");

void BoxCollider::Fields(Archive& ar) {
  Collider::Fields(ar);
  ar("center", center);
  ar("size", size);
}

Collider::ShapeParams BoxCollider::Params() const {
  ShapeParams p;
  p.v = size;
  return p;
}

bool BoxCollider::BuildShape(ColliderShape& out, const Vector3& scale) const {
  const Vector3 half = glm::abs(size * scale) * 0.5f;
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet keeps its margin inside the box; thin boxes need a thinner one to keep their size.
  box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  out.shape = std::move(box);
  return true;
}

}  // namespace Engine
