#pragma once
// An on/off switch: a click flips it (while interactable) and onValueChanged reports the new
// value. The check-mark graphic is shown only while on. Toggles of one group are exclusive:
// switching one on switches the others off, and unless the group allows it, clicking the one
// that is on leaves it on.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/PointerEvents.h"

namespace Engine::UI {

class Graphic;
class Toggle;

class ToggleGroup : public Component {
public:
  bool allowSwitchOff = false;

  ~ToggleGroup() override;
  void Fields(Archive& ar) override;
  bool AnyTogglesOn() const;
  // Switches off every other toggle of the group.
  void NotifyToggleOn(Toggle* toggle);
  void SetAllTogglesOff();

private:
  friend class Toggle;
  std::vector<Toggle*> toggles;
};

class Toggle : public Component, public IPointerClickHandler {
public:
  bool interactable = true;
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  Event<bool> onValueChanged;

  ~Toggle() override;
  void Fields(Archive& ar) override;

  bool isOn() const { return on; }
  void SetIsOn(bool value);  // raises onValueChanged when it changes
  void SetIsOnWithoutNotify(bool value);
  bool IsInteractable() const;
  void SetGroup(ToggleGroup* newGroup);

  void OnPointerClick(PointerEventData& e) override;

protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

private:
  friend class ToggleGroup;
  void Set(bool value, bool notify);
  void ShowGraphic();
  bool on = true;
  ToggleGroup* registeredIn = nullptr;
};

}  // namespace Engine::UI
