/*
 * Moves a fill value towards a target frame by frame, crossing levels on the way. SetTargetValue
 * only stores the goal; Update first brings currentLevel to targetLevel, one level at a time, and
 * only then approaches targetValue. Every change of the fill passes through SetRawValue, which
 * updates the rectangle and the image together.
 */
#include "toolkit/ui/UIIncrementableGauge.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UIIncrementableGauge, "UIIncrementableGauge");

void UIIncrementableGauge::Fields(Engine::Archive& ar) {
  ar("incSpeed", incSpeed);
  ar("decSpeed", decSpeed);
  ar("levelincSpeed", levelincSpeed);
  ar("gaugeRect", gaugeRect);
  ar("gaugeImage", gaugeImage);
  ar("imageMaxFillRatio", imageMaxFillRatio);
  ar("x", x);
  ar("y", y);
  ar("smoothLevelUp", smoothLevelUp);
  ar("smoothLevelDown", smoothLevelDown);
}

// Clears level, target and fill, so values set before Awake are lost.
void UIIncrementableGauge::Awake() {
  currentLevel = targetLevel = 0;
  targetValue = 0;
  SetRawValue(0);
}

void UIIncrementableGauge::SetRawValue(float value) {
  currentValue = value;
  // Only the drawn value is clamped; currentValue keeps what was passed in. With imageMaxFillRatio
  // 0.75 a full gauge gives the image a fillAmount of 0.75.
  const float v = std::clamp(value, 0.0f, 1.0f);
  if (Engine::UI::RectTransform* rt = gaugeRect.get())
    rt->anchorMax = {x ? v : rt->anchorMax.x, y ? v : rt->anchorMax.y};
  if (Engine::UI::Image* image = gaugeImage.get()) image->fillAmount = v * imageMaxFillRatio;
}

void UIIncrementableGauge::SetTargetValue(float value, int32_t level) {
  if (value == targetValue && level == targetLevel) return;
  targetValue = std::clamp(value, 0.0f, 1.0f);
  targetLevel = level;
}

void UIIncrementableGauge::QuickResetToLevel(int32_t level, float value) {
  // Current and target are set alike, which leaves Update no distance to run.
  targetValue = value;
  currentLevel = targetLevel = level;
  SetRawValue(value);
}

bool UIIncrementableGauge::IncValueToTarget(float target, float speed) {
  const float dir = target >= currentValue ? 1.0f : -1.0f;
  const float next = currentValue + dir * Engine::Time::deltaTime() * speed;
  // A step that would overshoot lands on the target: from 0.9 towards 1 at speed 1, a frame of 0.2
  // s gives 1.1, so 1 is stored and true returned.
  const bool reached = dir > 0 ? next >= target : next <= target;
  SetRawValue(reached ? target : next);
  return reached;
}

void UIIncrementableGauge::Update() {
  // Smoothly going from level 1 at 0.8 to level 3 at 0.2 fills to 1, restarts at 0 in level 2,
  // fills again, restarts at 0 in level 3 and then rises to 0.2. Without smoothing, each frame
  // advances one level and shows targetValue straight away.
  if (currentLevel < targetLevel) {
    if (!smoothLevelUp) {
      ++currentLevel;
      SetRawValue(targetValue);
    } else if (IncValueToTarget(1, levelincSpeed)) {
      ++currentLevel;
      SetRawValue(0);
    }
  } else if (currentLevel > targetLevel) {
    if (!smoothLevelDown) {
      --currentLevel;
      SetRawValue(targetValue);
    } else if (IncValueToTarget(0, levelincSpeed)) {
      // Going down mirrors the way up: the gauge empties to 0, and the lower level starts full.
      --currentLevel;
      SetRawValue(1);
    }
  } else {
    IncValueToTarget(targetValue, currentValue < targetValue ? incSpeed : decSpeed);
  }
}

}  // namespace Kesto::Toolkit::UI
