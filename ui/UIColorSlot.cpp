/*
 * Binds one tile to a colour group and the game core. Setup subscribes to their events, which then
 * push colour, ratio and animator states into the widgets, while a click asks the core to recolour
 * the group. The group is held as a raw pointer, so it is read only after its GroupHandle confirms
 * that it still exists. Completion is noted in UpdateRatio and shown by Update.
 */
#include "ui/UIColorSlot.h"

#include <algorithm>
#include <cmath>

#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

VERMELO_COMPONENT(UIColorSlot, "UIColorSlot");

void UIColorSlot::Fields(Engine::Archive& ar) {
  ar("slotImage", slotImage);
  ar("colorImages", colorImages);
  ar("gauge", gauge);
  ar("counter", counter);
  ar("anim", anim);
  ar("changeColorButton", changeColorButton);
}

void UIColorSlot::Setup(CoreController* coreController, ColorGroup* group, bool /*levelhasAlreadyBeenEnded*/) {
  // Drops the subscriptions of an earlier Setup first, or a tile set up twice would handle events
  // from its old group too.
  StopListening();
  core = coreController;
  // Needs `core` already assigned: HandleOf searches that core's current level for the group.
  SetColorGroup(group);
  if (group) {
    group->onColorGroupModified.AddListener(this, &UIColorSlot::OnColorGroupModified);
    group->onCompletionUpdated.AddListener(this, &UIColorSlot::UpdateRatio);
    // Remembers the group actually subscribed to, since a later SetColorGroup replaces `current`
    // without moving the listeners.
    listenedGroup = current;
  }
  if (coreController) {
    coreController->onColorChanged.AddListener(this, &UIColorSlot::OnColorChanged);
    listenedCore = coreController;
  }
  completePending = false;
  // Tints the tile now, as the event reports only later changes.
  OnColorGroupModified();
  if (gauge) gauge->QuickResetToLevel(0, 0);
  if (counter) counter->Init(0);
  if (Engine::UI::Button* button = changeColorButton.get()) {
    button->gameObject()->SetActive(true);
    button->interactable = false;
    button->onClick.AddListener(this, &UIColorSlot::ClickModifySelfColorGroup);
    listenedButton = button;
  }
}

void UIColorSlot::SetColorGroup(ColorGroup* group) {
  _colorGroup = group;
  current = HandleOf(group);
}

void UIColorSlot::OnColorGroupModified() {
  if (!_colorGroup || !GroupAlive()) return;
  for (const auto& image : colorImages)
    if (image) image->color = _colorGroup->color;
}

void UIColorSlot::OnColorChanged() {
  Engine::Animator* animator = anim.get();
  // Only compares the group's address and never reads through it, so no GroupAlive check is needed
  // here.
  if (!core || !_colorGroup || core->CurrentColor() != _colorGroup) return;
  if (animator && animator->gameObject()->activeSelf() && animator->HasParameter("Started"))
    animator->SetBool("Started", true);
}

void UIColorSlot::UpdateRatio() {
  if (!_colorGroup || !GroupAlive()) return;
  if (changeColorButton) changeColorButton->interactable = true;
  const float ratio = _colorGroup->globalCompletionRatio;
  if (gauge) gauge->SetTargetValue(ratio, 0);
  // A ratio of 0.967 becomes about 96.7 and is shown as 96.
  const float percent = ratio * 100.0f;
  // Truncated toward zero; a ratio that is not a number shows 0 rather than garbage.
  if (counter) counter->SetTargetValue(std::isfinite(percent) ? int64_t(std::trunc(percent)) : 0);
  if (Engine::Animator* animator = anim.get())
    if (animator->HasParameter("Update")) animator->SetTrigger("Update");
  if (ratio >= 1) {
    completePending = true;
    // Checks at once, so a tile whose numbers are already at their targets completes without
    // waiting for the next frame.
    Update();
  }
}

void UIColorSlot::Update() {
  if (!completePending) return;
  // A missing counter or gauge does not hold completion back.
  if (counter && counter->currentValue < counter->targetValue) return;
  if (gauge && gauge->CurrentValue() < gauge->targetValue) return;
  completePending = false;
  if (Engine::Animator* animator = anim.get())
    if (animator->HasParameter("Complete")) animator->SetBool("Complete", true);
}

void UIColorSlot::ClickModifySelfColorGroup() {
  if (!core || !_colorGroup || !GroupAlive()) return;
  // A released level may wait in its pool: only the level in play is recoloured.
  if (current.level.IsSet() && core->CurrentLevelInstance.get() != current.level.get()) return;
  core->ChangeColorGroup(_colorGroup);
}

// Leaves the level unset when the core's current level does not list the group; Alive then relies
// on the group's maker.
UIColorSlot::GroupHandle UIColorSlot::HandleOf(ColorGroup* group) const {
  GroupHandle handle;
  handle.group = group;
  if (Level* level = core ? core->CurrentLevelInstance.get() : nullptr)
    for (const auto& g : level->colorGroups)
      if (g.get() == group) handle.level = level;
  return handle;
}

bool UIColorSlot::GroupHandle::Alive() const {
  if (!group) return false;
  if (!level.IsSet()) return true;  // not the core's: whoever made it keeps it alive
  const Level* owner = level.get();
  // Compares addresses without reading the group, so the test also works for a group that has been
  // freed. A level that is gone gives a null owner and counts as dead.
  return owner && std::any_of(owner->colorGroups.begin(), owner->colorGroups.end(),
                              [this](const auto& g) { return g.get() == group; });
}

void UIColorSlot::StopListening() {
  // Listeners of a destroyed tile are skipped anyway; removing them keeps the lists short on
  // a core and on pooled levels that outlive many tiles.
  if (listenedGroup.Alive()) {
    listenedGroup.group->onColorGroupModified.RemoveListener(this, &UIColorSlot::OnColorGroupModified);
    listenedGroup.group->onCompletionUpdated.RemoveListener(this, &UIColorSlot::UpdateRatio);
  }
  listenedGroup = {};
  if (CoreController* c = listenedCore.get()) c->onColorChanged.RemoveListener(this, &UIColorSlot::OnColorChanged);
  listenedCore.Reset();
  if (Engine::UI::Button* b = listenedButton.get())
    b->onClick.RemoveListener(this, &UIColorSlot::ClickModifySelfColorGroup);
  listenedButton.Reset();
}

void UIColorSlot::OnDestroy() { StopListening(); }

namespace {
// The static instance registers the click handler by name during program start-up; objects that
// are not a UIColorSlot are ignored.
struct UIColorSlotMethods {
  UIColorSlotMethods() {
    Engine::ComponentRegistry::RegisterMethod("UIColorSlot", "ClickModifySelfColorGroup",
                                              [](Engine::Object* o, const auto&) {
                                                if (auto* slot = dynamic_cast<UIColorSlot*>(o))
                                                  slot->ClickModifySelfColorGroup();
                                              });
  }
} uiColorSlotMethods;
}  // namespace
