#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Engine::UI {

void CanvasGroup::Fields(Archive& ar) {
  ar("alpha", alpha);
  ar("interactable", interactable);
  ar("blocksRaycasts", blocksRaycasts);
  ar("ignoreParentGroups", ignoreParentGroups);
}

CanvasGroup::State CanvasGroup::Resolve(const GameObject* go) {
  State s;
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (auto* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

VERMELO_COMPONENT(Engine::UI::CanvasGroup, "CanvasGroup");

}  // namespace Engine::UI
