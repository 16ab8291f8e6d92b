#pragma once
// A trigger volume that reacts when a paint ball flies into it.
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

class PaintBall;

class Pickup : public Engine::Component {
public:
  virtual void OnPicked(PaintBall* byBall) = 0;

protected:
  void OnTriggerEnter(Engine::Collider* other) override;
};
