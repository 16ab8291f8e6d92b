#include "core/Pickup.h"

#include "core/PaintBall.h"
#include "engine/scene/GameObject.h"

void Pickup::OnTriggerEnter(Engine::Collider* other) {
  if (!other) return;
  // The ball's collider may sit on a child of the ball's root.
  if (PaintBall* ball = other->gameObject()->GetComponentInParent<PaintBall>()) OnPicked(ball);
}

bool Pickup::Sweep(Engine::Collider* trigger, PaintBall* ball) {
  if (!trigger || !ball || !trigger->isTrigger) return false;
  Pickup* pickup = trigger->gameObject()->GetComponent<Pickup>();
  if (!pickup || !pickup->enabled() || pickup->IsDestroyed()) return false;
  pickup->OnPicked(ball);
  return !ball->gameObject()->activeInHierarchy();
}
