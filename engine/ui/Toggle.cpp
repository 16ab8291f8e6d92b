/*
 * Exclusive switching rests on the list of raw pointers a group keeps to its enabled toggles,
 * mirrored by each toggle's registeredIn. Clicks and setters end in Set, which may refuse;
 * otherwise it has the group switch off the rest, whose own Set calls take the same path. Either
 * side's destructor clears the link the other holds.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

ToggleGroup::~ToggleGroup() {
  for (Toggle* t : toggles) t->registeredIn = nullptr;  // they must not reach back into us
}

void ToggleGroup::Fields(Archive& ar) { ar("allowSwitchOff", allowSwitchOff); }

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles.begin(), toggles.end(), [](Toggle* t) { return t->isOn(); });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
  auto copy = toggles;  // listeners may join or leave the group
  for (Toggle* t : copy)
    if (t != toggle) t->SetIsOn(false);
}

void ToggleGroup::SetAllTogglesOff() {
  bool keep = allowSwitchOff;
  // Without this the last toggle still on would refuse in Set and stay on.
  allowSwitchOff = true;
  auto copy = toggles;
  for (Toggle* t : copy) t->SetIsOn(false);
  allowSwitchOff = keep;
}

Toggle::~Toggle() {
  if (registeredIn) std::erase(registeredIn->toggles, this);
}

void Toggle::Fields(Archive& ar) {
  ar("interactable", interactable);
  ar("isOn", on);
  ar("graphic", graphic);
  ar("group", group);
  ar("onValueChanged", onValueChanged);
}

bool Toggle::IsInteractable() const {
  return interactable && CanvasGroup::Resolve(gameObject()).interactable;
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
  // Leaving the old list first keeps a repeated call from listing the toggle twice.
  if (registeredIn) std::erase(registeredIn->toggles, this);
  registeredIn = nullptr;
  group = newGroup;
  if (newGroup && isActiveAndEnabled()) {
    registeredIn = newGroup;
    newGroup->toggles.push_back(this);
    // A toggle that joins while on wins over those already on.
    if (on) newGroup->NotifyToggleOn(this);
  }
}

void Toggle::OnEnable() { SetGroup(group.get()); ShowGraphic(); }

void Toggle::OnDisable() {
  if (registeredIn) std::erase(registeredIn->toggles, this);
  registeredIn = nullptr;
}

void Toggle::LateUpdate() { ShowGraphic(); }

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
  if (on == value) return;
  // The one that is on in an exclusive group stays on until another takes over.
  if (!value && registeredIn && !registeredIn->allowSwitchOff && isActiveAndEnabled()) {
    bool othersOn = std::any_of(registeredIn->toggles.begin(), registeredIn->toggles.end(),
                                [this](Toggle* t) { return t != this && t->isOn(); });
    if (!othersOn) return;
  }
  // Must precede the group call: with A on and B clicked, B is already on when A's Set(false)
  // looks for another, so A may go off. A's listeners hear false before B's hear true.
  on = value;
  if (on && registeredIn) registeredIn->NotifyToggleOn(this);
  ShowGraphic();
  // notify mutes this toggle only; those the group switches off still raise their events.
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  SetIsOn(!on);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->tint.a = on ? 1.0f : 0.0f;
}

VERMELO_COMPONENT(Engine::UI::ToggleGroup, "ToggleGroup");
VERMELO_COMPONENT(Engine::UI::Toggle, "Toggle");

}  // namespace Engine::UI
