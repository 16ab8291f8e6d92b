#pragma once
// A number on a label that counts towards its target over incDuration seconds of real time
// (after an optional delay), so gem totals tick up rather than jump.
#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "toolkit/ui/TextWrapper.h"

namespace Kesto::Toolkit::UI {

class UIIncrementableCounter : public Engine::Component {
public:
  // Designer data.
  float delay = 0;
  float incDuration = 0.1f;
  Engine::Ref<Engine::Animator> animator;  // "Increment" / "Decrement" triggers
  Engine::Ref<TextWrapper> text;
  bool localized = false;   // strFormat is a localisation key
  std::string strFormat;    // with {0}; empty shows the plain number

  int64_t targetValue = 0;
  int64_t currentValue = 0;
  float lastTargetChangeTime = 0;  // unscaled seconds
  int64_t lastTargetChangeValue = 0;

  void Fields(Engine::Archive& ar) override;

  // Shows `value` at once, with nothing left to count.
  void Init(int64_t value);
  void SetCurrentValue(int64_t value);
  void SetTargetValue(int64_t value);

protected:
  void Update() override;
};

}  // namespace Kesto::Toolkit::UI
