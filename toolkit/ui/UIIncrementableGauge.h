#pragma once
// A 0..1 gauge with levels: it runs smoothly towards its target, and a target in a higher
// level fills the gauge, rolls over to 0 and goes on (or jumps, unless smooth).
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Kesto::Toolkit::UI {

class UIIncrementableGauge : public Engine::Component {
public:
  // Designer data.
  float incSpeed = 1;       // fill per second, rising
  float decSpeed = 1;       // falling
  float levelincSpeed = 1;  // during a smooth level change
  Engine::Ref<Engine::UI::RectTransform> gaugeRect;  // its anchorMax follows the value
  Engine::Ref<Engine::UI::Image> gaugeImage;          // its fillAmount follows the value
  float imageMaxFillRatio = 1;
  bool x = false, y = false;
  bool smoothLevelUp = false, smoothLevelDown = false;

  int32_t currentLevel = 0;
  int32_t targetLevel = 0;
  float targetValue = 0;

  void Fields(Engine::Archive& ar) override;

  float CurrentValue() const { return currentValue; }

  void SetRawValue(float value);
  void SetTargetValue(float value, int32_t level);
  void QuickResetToLevel(int32_t level, float value);
  // One frame's step towards `target`; true when it got there (never past it).
  bool IncValueToTarget(float target, float speed);

protected:
  void Awake() override;
  void Update() override;

private:
  float currentValue = 0;
};

}  // namespace Kesto::Toolkit::UI
