/*
 * Turns clicks and per-frame key presses into edits of one string. A click sets the focus flag;
 * Update then builds a new string from the keys that went down in this frame and hands it to
 * SetText, which cuts it, shows it and reports a change. Leaving the edit, also by being disabled,
 * goes through DeactivateInputField. LateUpdate shows the string again, so a direct write to the
 * text field appears as well.
 */
#include "engine/ui/InputField.h"

#include "engine/assets/Archive.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

void InputField::Fields(Archive& ar) {
  ar("interactable", interactable);
  ar("text", text);
  ar("characterLimit", characterLimit);
  ar("textComponent", textComponent);
  ar("placeholder", placeholder);
  ar("onValueChanged", onValueChanged);
  ar("onEndEdit", onEndEdit);
}

bool InputField::IsInteractable() const {
  return interactable && CanvasGroup::Resolve(gameObject()).interactable;
}

void InputField::SetTextWithoutNotify(const std::string& value) {
  text = value;
  if (characterLimit > 0 && text.size() > size_t(characterLimit)) text.resize(size_t(characterLimit));
  Show();
}

void InputField::SetText(const std::string& value) {
  std::string before = text;
  SetTextWithoutNotify(value);
  if (text != before) onValueChanged.Invoke(text);
}

void InputField::ActivateInputField() {
  if (IsInteractable() && isActiveAndEnabled()) focused = true;
}

void InputField::DeactivateInputField() {
  if (!focused) return;
  // Cleared before the event, so a handler that calls back in here returns at once instead of
  // raising it again.
  focused = false;
  onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::Update() {
  if (!focused) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  if (Input::GetPointerDown()) {
    auto hits = EventSystem::RaycastAll(Input::pointerPosition());
    // Only the first hit counts; a press that ends the edit also drops the keys of that frame.
    bool onSelf = !hits.empty() && hits.front().gameObject->transform()->IsChildOf(transform());
    if (!onSelf) {
      DeactivateInputField();
      return;
    }
  }
  std::string typed = text;
  bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  // Letter key codes are used as lowercase ASCII: with shift, 'c' (99) becomes 99 - 97 + 65 = 67,
  // 'C'.
  for (int k = int(KeyCode::A); k <= int(KeyCode::Z); ++k)
    if (Input::GetKeyDown(KeyCode(k))) typed += char(shift ? k - 'a' + 'A' : k);
  for (int k = int(KeyCode::Alpha0); k <= int(KeyCode::Alpha9); ++k)
    if (Input::GetKeyDown(KeyCode(k))) typed += char(k);
  if (Input::GetKeyDown(KeyCode::Space)) typed += ' ';
  if (Input::GetKeyDown(KeyCode::Backspace) && !typed.empty()) typed.pop_back();
  // At a limit of 5, "hello" plus "x" is cut back to "hello", so no change is reported.
  SetText(typed);
  if (Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::LateUpdate() { Show(); }

void InputField::Show() {
  if (Text* t = textComponent.get()) t->text = text;
  if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty());
}

VERMELO_COMPONENT(Engine::UI::InputField, "InputField");

}  // namespace Engine::UI
