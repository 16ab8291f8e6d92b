#include "toolkit/ui/UIHoldButton.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UIHoldButton, "UIHoldButton");

void UIHoldButton::Fields(Engine::Archive& ar) {
  ar("holdDuration", holdDuration);
  ar("onHold", onHold);
}

void UIHoldButton::OnPointerDown(Engine::UI::PointerEventData&) { holdTime = Engine::Time::time(); }

void UIHoldButton::OnPointerUp(Engine::UI::PointerEventData&) { holdTime = -1; }

void UIHoldButton::Update() {
  if (holdTime < 0 || Engine::Time::time() - holdTime <= holdDuration) return;
  holdTime = -1;
  onHold.Invoke();
}

// Switched off mid-press, the release never reaches us: forget the press, or the hold would
// fire the moment the element came back.
void UIHoldButton::OnDisable() { holdTime = -1; }

}  // namespace Kesto::Toolkit::UI
