#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A ball of `radius` around `center` (local space); the largest scale axis scales the radius.
class SphereCollider : public Collider {
public:
  Vector3 center{0, 0, 0};
  float radius = 0.5f;

  void Fields(Archive& ar) override;
  Vector3 LocalCenter() const override { return center; }

protected:
  ShapeParams Params() const override;
  bool BuildShape(ColliderShape& out, const Vector3& scale) const override;
};

}  // namespace Engine
