/*
 * Connects a component to its owner's scene: switching it on or off sends lifecycle calls, and
 * routines are handed to the scene to run. Without an owner or scene these requests quietly do
 * nothing.
 */
#include "engine/scene/Component.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

Component::~Component() { ++gone; }

Transform* Component::transform() const { return owner ? owner->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
  // `enableSent` keeps this false until OnEnable has been delivered, even when the flags already
  // say enabled.
  return enabledFlag && owner && owner->activeInHierarchy() && enableSent;
}

void Component::SetEnabled(bool value) {
  if (enabledFlag == value) return;
  enabledFlag = value;
  Scene* scene = owner ? owner->scene() : nullptr;
  // During loading only the flag is stored; no callback is sent from here.
  if (!scene || !scene->runsLifecycle() || scene->loading > 0) return;
  if (!owner->activeInHierarchy()) return;
  if (value) {
    // Awake has to come before OnEnable for a component first enabled now.
    scene->SendAwake(this);
    scene->SendEnable(this);
  } else {
    scene->SendDisable(this);
  }
}

const std::string& Component::TypeName() const { return ComponentRegistry::NameOf(*this); }

RoutineHandle Component::StartCoroutine(Routine routine) {
  Scene* scene = owner ? owner->scene() : nullptr;
  if (!scene || !scene->runsLifecycle()) return {};
  return scene->StartRoutine(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
  if (owner && owner->scene()) owner->scene()->StopRoutine(handle);
}

void Component::StopAllCoroutines() {
  if (owner && owner->scene()) owner->scene()->StopRoutinesOf(this);
}

}  // namespace Engine
