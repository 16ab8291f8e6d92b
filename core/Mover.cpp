#include "core/Mover.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(Mover, "Mover");

namespace {
struct MoverMethods {
  MoverMethods() {
    ComponentRegistry::RegisterMethod("Mover", "SetCurrent",
                                      [](Object* o, const auto&) { static_cast<Mover*>(o)->SetCurrent(); });
    ComponentRegistry::RegisterMethod("Mover", "SetCleared",
                                      [](Object* o, const auto&) { static_cast<Mover*>(o)->SetCleared(); });
  }
} moverMethods;
}  // namespace

void Mover::Fields(Archive& ar) {
  ar("delta", delta);
  ar("curve", curve);
  ar("pingPongDuration", pingPongDuration);
  ar("moveToCenterDuration", moveToCenterDuration);
  ar("direction", direction);
}

void Mover::Start() { OnReset(); }

void Mover::OnReset() {
  // A return to the old centre still running would drag the object away from the new one.
  if (toCenter) StopCoroutine(toCenter);
  toCenter = {};
  if (disabledByStop) {
    disabledByStop = false;
    SetEnabled(true);
  }
  moving = true;
  startTime = Time::time();
  TakeCenter();
}

void Mover::TakeCenter() {
  center = transform()->localPosition;
  p1 = center - delta * direction;
  p2 = center + delta * direction;
  hasCenter = true;
}

void Mover::Update() {
  // Without a travel time there is no phase to follow: stay put rather than write NaN.
  if (!moving || !(pingPongDuration > 0)) return;
  // The start offset is a quarter of the duration, added to a phase counted in travels.
  float phase = (Time::time() - startTime) / pingPongDuration + pingPongDuration * 0.25f;
  float m = phase - 2.0f * std::floor(phase * 0.5f);
  float s = 1.0f - std::fabs(m - 1.0f);
  float k = std::clamp(curve.Evaluate(s), 0.0f, 1.0f);
  transform()->localPosition = p1 + (p2 - p1) * k;
}

void Mover::Stop() {
  if (toCenter) StopCoroutine(toCenter);
  toCenter = {};
  moving = false;
  // Stopped before it ever started: it stays where it stands, not at a centre never taken.
  if (!hasCenter) TakeCenter();
  transform()->localPosition = center;
  if (enabled()) {
    disabledByStop = true;
    SetEnabled(false);
  }
}

void Mover::SetCleared() {
  if (toCenter) StopCoroutine(toCenter);
  toCenter = StartCoroutine(MoveToCenter());
}

Routine Mover::MoveToCenter() {
  moving = false;
  if (!hasCenter) TakeCenter();
  const Vector3 start = transform()->localPosition;
  float elapsed = 0;
  while (elapsed < moveToCenterDuration) {
    transform()->localPosition = start + (center - start) * (elapsed / moveToCenterDuration);
    co_await WaitForEndOfFrame{};
    elapsed += Time::deltaTime();
  }
  transform()->localPosition = center;
}
