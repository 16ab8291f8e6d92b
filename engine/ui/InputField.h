#pragma once
// A one-line text entry. A click focuses it; while focused it takes letters, digits and spaces
// from the keyboard (shift for capitals), backspace deletes, return or a press elsewhere ends
// the edit. onValueChanged reports every change, onEndEdit the text when editing stops. The
// text is shown on textComponent, the placeholder only while the text is empty.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/PointerEvents.h"

namespace Engine::UI {

class Graphic;
class Text;

class InputField : public Component, public IPointerClickHandler {
public:
  bool interactable = true;
  std::string text;
  int characterLimit = 0;  // 0: no limit (counted in bytes; the keys give ASCII only)
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;

  void Fields(Archive& ar) override;

  // Sets the text (cut to the limit) and raises onValueChanged when it changed.
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  bool isFocused() const { return focused; }
  void ActivateInputField();
  void DeactivateInputField();  // raises onEndEdit when it was focused
  bool IsInteractable() const;

  void OnPointerClick(PointerEventData& e) override;

protected:
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

private:
  void Show();
  bool focused = false;
};

}  // namespace Engine::UI
