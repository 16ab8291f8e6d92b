/*
 * Turns pointer events and code calls into clicks and keeps the target graphic's tint in step.
 * Clicks and code both go through Press, which checks the state before raising onClick; the
 * pressed flag affects only the tint.
 */
#include "engine/ui/Button.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

bool Button::IsInteractable() const {
  return interactable && CanvasGroup::Resolve(gameObject()).interactable;
}

void Button::Press() {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
  // Stays false on a button that is not interactable, so it keeps the disabled look.
  pressed = IsInteractable();
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  pressed = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

// Repeated each frame because interactable or a canvas group can change without a pointer event.
void Button::LateUpdate() { ApplyTint(); }

void Button::OnDisable() {
  pressed = false;
  ApplyTint();
}

void Button::ApplyTint() {
  if (Graphic* g = targetGraphic.get())
    g->tint = !IsInteractable() ? disabledColor : pressed ? pressedColor : Color::White();
}

void Button::Fields(Archive& ar) {
  ar("interactable", interactable);
  ar("onClick", onClick);
  ar("targetGraphic", targetGraphic);
  ar("pressedColor", pressedColor);
  ar("disabledColor", disabledColor);
}

VERMELO_COMPONENT(Engine::UI::Button, "Button");

}  // namespace Engine::UI
