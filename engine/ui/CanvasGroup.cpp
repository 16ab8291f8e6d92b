/*
 * Merges the fade and lock settings of nested groups by walking from an object up through its
 * ancestors, and registers the same settings as properties an animator can write by name. Resolve
 * caches nothing, so a changed value or a moved object counts at the next call.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/anim/Animator.h"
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
      // Alphas multiply, so 0.5 inside 0.5 gives 0.25; clamping each one first keeps a stored 2
      // from undoing a parent's fade.
      s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Tested after the inner loop, so the other enabled groups on this same object still count.
    if (stop) break;
  }
  return s;
}

VERMELO_COMPONENT(Engine::UI::CanvasGroup, "CanvasGroup");

namespace {
// Animators fade and lock whole screens through the first canvas group of the animated object.
struct CanvasGroupProperties {
  CanvasGroupProperties() {
    auto reg = [](const char* name, void (*set)(CanvasGroup&, float)) {
      Animator::RegisterProperty(name, [set](GameObject* go, float v) {
        CanvasGroup* g = go->GetComponent<CanvasGroup>();
        if (!g) return false;
        set(*g, v);
        return true;
      });
    };
    reg("CanvasGroup.alpha", [](CanvasGroup& g, float v) { g.alpha = std::clamp(v, 0.0f, 1.0f); });
    // Animated values are floats: the switch is on above 0.5, and exactly 0.5 is off.
    reg("CanvasGroup.blocksRaycasts", [](CanvasGroup& g, float v) { g.blocksRaycasts = v > 0.5f; });
    reg("CanvasGroup.interactable", [](CanvasGroup& g, float v) { g.interactable = v > 0.5f; });
  }
} canvasGroupProperties;
}  // namespace

}  // namespace Engine::UI
