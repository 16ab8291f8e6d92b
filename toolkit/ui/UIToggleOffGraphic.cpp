/*
 * Keeps a chosen graphic enabled only while the toggle is off: Awake subscribes Refresh to the
 * toggle's change event, and Refresh applies the inverted state.
 */
#include "toolkit/ui/UIToggleOffGraphic.h"

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace Kesto::Toolkit {

VERMELO_COMPONENT(Kesto::Toolkit::UIToggleOffGraphic, "UIToggleOffGraphic");

void UIToggleOffGraphic::Fields(Engine::Archive& ar) { ar("offGraphic", offGraphic); }

void UIToggleOffGraphic::Awake() {
  toggle.Reset(GetComponent<Engine::UI::Toggle>());
  if (!toggle) {
    Engine::Log::Error("UIToggleOffGraphic needs a Toggle on its object", this);
    return;
  }
  toggle->onValueChanged.AddListener(this, &UIToggleOffGraphic::Refresh);
  // The listener hears later changes only, so the state the toggle already has is applied here.
  Refresh(toggle->isOn());
}

void UIToggleOffGraphic::Refresh(bool isOn) {
  if (Engine::UI::Graphic* g = offGraphic.get()) g->SetEnabled(!isOn);
}

}  // namespace Kesto::Toolkit
