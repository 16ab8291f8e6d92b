/*
 * Counts a displayed integer towards a target in real time. SetTargetValue records when the change
 * came and which number was on show, and Update interpolates from that pair until currentValue
 * equals targetValue. Every change of the shown number goes through SetCurrentValue, which also
 * formats the label.
 */
#include "toolkit/ui/UIIncrementableCounter.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "toolkit/localization/CompositeFormat.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UIIncrementableCounter, "UIIncrementableCounter");

void UIIncrementableCounter::Fields(Engine::Archive& ar) {
  ar("delay", delay);
  ar("incDuration", incDuration);
  ar("animator", animator);
  ar("text", text);
  ar("localized", localized);
  ar("strFormat", strFormat);
  ar("targetValue", targetValue);
  ar("currentValue", currentValue);
}

// Writes targetValue directly instead of calling SetTargetValue, so no trigger fires and Update
// finds nothing to do.
void UIIncrementableCounter::Init(int64_t value) {
  SetCurrentValue(value);
  targetValue = value;
}

// Leaves targetValue alone: if the two differ, the next Update goes on counting from the recorded
// change and overwrites this value once the delay is over.
void UIIncrementableCounter::SetCurrentValue(int64_t value) {
  using namespace Kesto::Toolkit::Localization;
  currentValue = value;
  std::string shown;
  if (strFormat.empty()) {
    shown = std::to_string(value);
  } else {
    std::string format = strFormat;
    if (localized) {
      auto* manager = LocalizationManager::Instance();
      format = LocalizationUtils::Localize(manager ? manager->CurrentLocale().get() : nullptr, strFormat);
    }
    const FormatArg args[] = {FormatArg(value)};
    // A format that does not fit one number is shown as it is.
    if (!CompositeFormat::TryFormat(format, args, shown)) shown = format;
  }
  if (TextWrapper* label = text.get()) label->SetText(shown);
}

void UIIncrementableCounter::SetTargetValue(int64_t value) {
  // Repeating the same target must not restart the delay or fire the animator again.
  if (value == targetValue) return;
  Engine::Animator* anim = animator.get();
  if (anim && anim->gameObject()->activeInHierarchy()) {
    // The direction is judged against the old target, not against the number on show. The opposite
    // trigger is cleared first so that the two cannot both be pending.
    const bool up = value > targetValue;
    anim->ResetTrigger(up ? "Decrement" : "Increment");
    anim->SetTrigger(up ? "Increment" : "Decrement");
  }
  targetValue = value;
  lastTargetChangeTime = Engine::Time::unscaledTime();
  // Starting from the number on show keeps a change in mid-count from jumping back to an earlier
  // value.
  lastTargetChangeValue = currentValue;
}

void UIIncrementableCounter::Update() {
  if (currentValue == targetValue) return;
  const float t = Engine::Time::unscaledTime() - lastTargetChangeTime;
  // This branch also catches an incDuration of 0, so the division below never sees it. It writes
  // the integer target itself, which makes the final number exact whatever the float steps rounded
  // to.
  if (t >= delay + incDuration) {
    SetCurrentValue(targetValue);
  } else if (t >= delay) {
    const float from = float(lastTargetChangeValue), to = float(targetValue);
    // With delay 0.5, incDuration 2 and a count from 100 to 200, t = 1 gives k = 0.25 and shows
    // 125.
    const float k = (t - delay) / incDuration;
    const double v = std::trunc(from + (to - from) * k);
    // Kept between the two ends before it turns back into an integer: near the top of the
    // range the float rounds beyond what 64 bits hold.
    const int64_t low = std::min(lastTargetChangeValue, targetValue), high = std::max(lastTargetChangeValue, targetValue);
    SetCurrentValue(v <= double(low) ? low : v >= double(high) ? high : int64_t(v));
  }
}

}  // namespace Kesto::Toolkit::UI
