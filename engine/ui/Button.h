#pragma once
// A clickable widget: a press and release over it (or Press() from code) raises onClick while
// it is interactable, enabled, on an active object and not switched off by a canvas group.
// With a target graphic, that graphic is tinted while pressed and while not interactable.
#include "engine/base/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {
class Archive;
}

namespace Engine::UI {

class Graphic;

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
  bool interactable = true;
  Event<> onClick;
  Ref<Graphic> targetGraphic;
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Raises onClick when the button is interactable, enabled and on an active object.
  void Press();
  // Its own flag and the canvas groups above it.
  bool IsInteractable() const;
  bool isPressed() const { return pressed; }

  void Fields(Archive& ar) override;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

protected:
  void LateUpdate() override;
  void OnDisable() override;

private:
  void ApplyTint();
  bool pressed = false;
};

}  // namespace Engine::UI
