/*
 * Passes a trigger name on to the animator that the scene data refers to.
 */
#include "toolkit/effects/FXCamAnimator.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

namespace Kesto::Toolkit {

void FXCamAnimator::Fields(Engine::Archive& ar) { ar("animator", animator); }

void FXCamAnimator::Trigger(const std::string& trigger) {
  // With no animator to reach, the trigger is dropped, not kept for later.
  if (Engine::Animator* a = animator.get()) a->SetTrigger(trigger);
}

VERMELO_COMPONENT(Kesto::Toolkit::FXCamAnimator, "FXCamAnimator");

}  // namespace Kesto::Toolkit
