#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A capsule around `center`: `height` is end to end, caps included, along `direction`
// (0 = x, 1 = y, 2 = z); a height under twice the radius makes a ball.
class CapsuleCollider : public Collider {
public:
  Vector3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;

  void Fields(Archive& ar) override;
  Vector3 LocalCenter() const override { return center; }

protected:
  ShapeParams Params() const override;
  bool BuildShape(ColliderShape& out, const Vector3& scale) const override;
};

}  // namespace Engine
