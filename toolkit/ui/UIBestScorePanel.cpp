/*
 * Places the panel in the world and shows a score through its counter, using Init so that no
 * count-up or animator trigger follows.
 */
#include "toolkit/ui/UIBestScorePanel.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

VERMELO_COMPONENT(UIBestScorePanel, "UIBestScorePanel");

void UIBestScorePanel::Fields(Engine::Archive& ar) { ar("scoreCounter", scoreCounter); }

void UIBestScorePanel::Setup(const Engine::Vector3& position, int32_t score) {
  transform()->SetPosition(position);
  if (auto* counter = scoreCounter.get()) counter->Init(score);
}
