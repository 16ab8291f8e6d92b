#pragma once
// A score shown at a place in the world, set at once (no counting).
#include <cstdint>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "toolkit/ui/UIIncrementableCounter.h"

class UIBestScorePanel : public Engine::Component {
public:
  Engine::Ref<Kesto::Toolkit::UI::UIIncrementableCounter> scoreCounter;

  void Fields(Engine::Archive& ar) override;

  void Setup(const Engine::Vector3& position, int32_t score);
};
