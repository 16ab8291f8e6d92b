#pragma once
// The price tag of something bought with gems; its animator shows whether the player can
// afford it (bool "HasEnoughCurrenciesToBuy").
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "toolkit/ui/TextWrapper.h"

class UICurrencyLock : public Engine::Component {
public:
  std::string key;  // localisation key of the price format
  Engine::Ref<TextWrapper> text;
  Engine::Ref<Engine::Animator> animator;
  float notEnoughCurrencyDuration = 1;

  bool hasEnoughCurrencies = false;

  void Fields(Engine::Archive& ar) override;

  void SetHasEnoughCurrenciesToBuy(bool value);
  // Sets the animator again from the stored state (an animator switched off and on forgets it).
  void ResetCorrectState();
};
