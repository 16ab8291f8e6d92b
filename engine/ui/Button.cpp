#include "engine/ui/Button.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine::UI {

void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

void Button::Fields(Archive& ar) {
  ar("interactable", interactable);
  ar("onClick", onClick);
}

VERMELO_COMPONENT(Engine::UI::Button, "Button");

}  // namespace Engine::UI
