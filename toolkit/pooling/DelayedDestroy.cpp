/*
 * Counts down each frame in scaled or real time and releases the object at zero or below, so a
 * zero delay ends on the first update.
 */
#include "toolkit/pooling/DelayedDestroy.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/PoolsManager.h"

namespace Kesto::Toolkit {

void DelayedDestroy::Update() {
  remainingDelay -= unscaledTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
  if (remainingDelay <= 0) Pooling::PoolsManager::ReleaseObject(gameObject());
}

VERMELO_COMPONENT(Kesto::Toolkit::DelayedDestroy, "DelayedDestroy");

}  // namespace Kesto::Toolkit
