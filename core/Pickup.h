#pragma once
// A trigger volume that reacts when a paint ball flies into it.
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

class PaintBall;

class Pickup : public Engine::Component {
public:
  virtual void OnPicked(PaintBall* byBall) = 0;
  // A ball's flight swept through `trigger`: the pickup on it (if any) takes the ball. A fast
  // ball crosses a small trigger between two steps, where the step's own report misses it.
  static bool Sweep(Engine::Collider* trigger, PaintBall* ball);

protected:
  void OnTriggerEnter(Engine::Collider* other) override;
};
