/*
 * Shows affordability through an animator bool and keeps the same value in a field so that it can
 * be sent again.
 */
#include "toolkit/ui/UICurrencyLock.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(UICurrencyLock, "UICurrencyLock");

void UICurrencyLock::Fields(Engine::Archive& ar) {
  ar("key", key);
  ar("text", text);
  ar("animator", animator);
  ar("notEnoughCurrencyDuration", notEnoughCurrencyDuration);
}

void UICurrencyLock::SetHasEnoughCurrenciesToBuy(bool value) {
  // Stored even when there is no animator, because ResetCorrectState replays this value.
  hasEnoughCurrencies = value;
  if (Engine::Animator* anim = animator.get()) anim->SetBool("HasEnoughCurrenciesToBuy", value);
}

void UICurrencyLock::ResetCorrectState() { SetHasEnoughCurrenciesToBuy(hasEnoughCurrencies); }
