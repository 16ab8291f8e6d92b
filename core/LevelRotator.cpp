/*
 * Turns the level by adding small local turns, from a drag while one is held and otherwise from
 * lastRotationSpeed in Update. A drag is ManualRotate with start true, then a call per step;
 * FreeRotation ends it and hands the averaged speed to Update, which stands still while
 * manualRotation is set. End starts a coroutine that sets the rotation outright instead. Setup
 * comes first: without a coreDef, drags and Update do nothing.
 */
#include "core/LevelRotator.h"

#include <algorithm>
#include <cmath>

#include "core/CoreDef.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(LevelRotator, "LevelRotator");

void LevelRotator::Setup(std::shared_ptr<CoreDef> core) {
  manualRotation = false;
  gliding = false;
  coreDef = std::move(core);
  lastRotationSpeed = coreDef ? coreDef->defaultFreeRotationSpeed : 0;
}

void LevelRotator::TurnAboutY(float degrees) {
  // Relative to the level's own orientation: about its local y axis.
  transform()->localRotation = transform()->localRotation * AngleAxis(degrees, {0, 1, 0});
}

void LevelRotator::ManualRotate(float value, bool start) {
  if (!coreDef) return;
  if (start) {
    validHistoryCount = 0;
    velHistoryCurrentIndex = 0;
  }
  float x = coreDef->manualRotationPerUnit * value;
  if (start) {
    // No speed is measured here: the last position belongs to the previous drag, and a tap
    // lifted before any drag step would fling the model at the speed bound.
    lastRotationX = x;
    manualRotation = true;
    return;
  }
  float dt = Time::deltaTime();
  float speed = dt > 0 ? (lastRotationX - x) / dt : 0;
  lastRotationSpeed = std::clamp(speed, -coreDef->freeRotationMaxSpeed, coreDef->freeRotationMaxSpeed);
  // The turn follows the whole drag; only the speed kept for the fling is bounded.
  TurnAboutY(lastRotationX - x);
  lastRotationX = x;
  manualRotation = true;
  velocityHistory[size_t(velHistoryCurrentIndex)] = lastRotationSpeed;
  validHistoryCount += 1;
  velHistoryCurrentIndex = (velHistoryCurrentIndex + 1) % velHistoryCount;
}

void LevelRotator::FreeRotation() {
  if (!manualRotation) return;
  manualRotation = false;
  int n = std::min(int(validHistoryCount), velHistoryCount);
  // A tap with no drag step leaves speed and gliding untouched, so the earlier spin carries on.
  if (n == 0) return;
  // Oldest sample still held: after 5 steps the index is 5 and this gives 0; after 23 the index is
  // 3, n is 20 and this gives 3.
  int first = (velHistoryCurrentIndex + velHistoryCount - n) % velHistoryCount;
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += velocityHistory[size_t((first + i) % velHistoryCount)];
  lastRotationSpeed = sum / float(n);
  gliding = coreDef && coreDef->freeRotationGlideTime > 0;
}

void LevelRotator::Update() {
  if (manualRotation || !coreDef) return;
  float dt = Time::deltaTime();
  TurnAboutY(lastRotationSpeed * dt);
  if (gliding) {
    // Slowed in proportion to its speed, a fling turns the model about speed × glide time more
    // and then stops, whatever its speed.
    float speed = std::fabs(lastRotationSpeed) * std::exp(-dt / coreDef->freeRotationGlideTime);
    // Stopping at zero keeps the constant slowdown from reversing the fling.
    speed = std::max(0.0f, speed - coreDef->freeRotationDeceleration * dt);
    lastRotationSpeed = std::copysign(speed, lastRotationSpeed);
    return;
  }
  float sign = lastRotationSpeed >= 0 ? 1.0f : -1.0f;
  lastRotationSpeed -= coreDef->freeRotationDeceleration * dt * sign;
}

void LevelRotator::End(std::function<void()> rotationDone, float endRotation) {
  StartCoroutine(RotateToEndRoutine(std::move(rotationDone), endRotation));
}

Routine LevelRotator::RotateToEndRoutine(std::function<void()> rotationDone, float endRotation) {
  float a0 = transform()->eulerAngles().y;
  float minRotation = coreDef ? coreDef->endLevelMinRotation : 360;
  float duration = coreDef ? coreDef->endLevelRotationDuration : 0;
  float target = endRotation + minRotation;
  float remaining = duration;
  // A zero duration skips the loop, and with it the division, and lands on the target at once.
  while (remaining > 0) {
    float t = 1 - remaining / duration;
    float k = coreDef ? coreDef->endLevelRotationCurve.Evaluate(t) : t;
    k = std::clamp(k, 0.0f, 1.0f);
    // Blending the angle as a number keeps full turns: from 30 to 450, half way is 240, and it
    // ends facing 90.
    transform()->SetRotation(AngleAxis(a0 + (target - a0) * k, {0, 1, 0}));
    co_await WaitForEndOfFrame{};
    remaining -= Time::deltaTime();
  }
  transform()->SetRotation(AngleAxis(target, {0, 1, 0}));
  if (rotationDone) rotationDone();
}
