#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A box of `size` around `center` (local space, scaled by the transform).
class BoxCollider : public Collider {
public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};

  void Fields(Archive& ar) override;
  Vector3 LocalCenter() const override { return center; }

protected:
  ShapeParams Params() const override;
  bool BuildShape(ColliderShape& out, const Vector3& scale) const override;
};

}  // namespace Engine
