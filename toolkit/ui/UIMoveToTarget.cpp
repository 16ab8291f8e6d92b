/*
 * Moves an element to a target with a coroutine, then optionally gives the object back to its
 * pool. OnEnable starts a move whatever autoStart says, and Start adds one when it is set. Each
 * MoveRoutine keeps its own start point, distance and remaining time, but all of them write the
 * same anchoredPosition.
 */
#include "toolkit/ui/UIMoveToTarget.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/PoolsManager.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UIMoveToTarget, "UIMoveToTarget");

void UIMoveToTarget::Fields(Engine::Archive& ar) {
  ar("rectTransform", rectTransform);
  ar("target", target);
  ar("initialDelay", initialDelay);
  ar("animDuration", animDuration);
  ar("xCurve", xCurve);
  ar("yCurve", yCurve);
  ar("autoStart", autoStart);
  ar("destroyOnEnd", destroyOnEnd);
}

void UIMoveToTarget::OnEnable() { StartMove(); }

void UIMoveToTarget::Start() {
  Rect();
  if (autoStart) StartMove();
}

void UIMoveToTarget::StartMove() { StartCoroutine(MoveRoutine()); }

// Gives null when the object has a plain transform; MoveRoutine then skips the flight but still
// reaches the release at its end.
Engine::UI::RectTransform* UIMoveToTarget::Rect() {
  if (!rectTransform) rectTransform.Reset(dynamic_cast<Engine::UI::RectTransform*>(transform()));
  return rectTransform.get();
}

Engine::Routine UIMoveToTarget::MoveRoutine() {
  co_await Engine::WaitForEndOfFrame{};
  co_await Engine::WaitForSeconds{initialDelay};
  Engine::UI::RectTransform* rt = Rect();
  Engine::UI::RectTransform* destination = target.get();
  if (rt && destination) {
    // Start and distance are read once, after the delay: a shift of the element during the wait
    // counts, but a target that moves later is not followed.
    const Engine::Vector2 start = rt->anchoredPosition;
    const Engine::Vector2 delta = Engine::Vector2(destination->localPosition) - start;
    auto place = [&](float t) {
      // The curves give the share of the distance covered on each axis: from x 100 to 300, a curve
      // value of 0.5 places the element at 200. It lands on the target only if both curves give 1
      // at the end.
      rt->anchoredPosition = {start.x + xCurve.Evaluate(t) * delta.x, start.y + yCurve.Evaluate(t) * delta.y};
    };
    float remaining = animDuration;
    if (remaining <= 0) place(1);  // a zero-length move still arrives
    while (remaining > 0) {
      // Time is taken off before placing, so a 1 s move in frames of 0.25 s is drawn at 0.25, 0.5,
      // 0.75 and 1.
      remaining -= Engine::Time::deltaTime();
      place(1 - remaining / animDuration);
      co_await Engine::WaitForEndOfFrame{};
    }
  }
  // Also reached when there was no target, so a pooled object is still given back.
  if (destroyOnEnd) Kesto::Toolkit::Pooling::PoolsManager::ReleaseObject(gameObject());
}

}  // namespace Kesto::Toolkit::UI
