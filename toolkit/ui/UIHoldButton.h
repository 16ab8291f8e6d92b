#pragma once
// A long press: onHold is raised once when the pointer has stayed down on the element for more
// than holdDuration seconds of game time.
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/PointerEvents.h"

namespace Kesto::Toolkit::UI {

class UIHoldButton : public Engine::Component,
                     public Engine::UI::IPointerDownHandler,
                     public Engine::UI::IPointerUpHandler {
public:
  float holdDuration = 0;
  Engine::Event<> onHold;

  float holdTime = -1;  // press start, -1 while not pressed

  void Fields(Engine::Archive& ar) override;

  void OnPointerDown(Engine::UI::PointerEventData& e) override;
  void OnPointerUp(Engine::UI::PointerEventData& e) override;

protected:
  void Update() override;
  void OnDisable() override;
};

}  // namespace Kesto::Toolkit::UI
