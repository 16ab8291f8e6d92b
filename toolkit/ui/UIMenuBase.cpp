/*
 * Shows and hides a menu, keeping its animator, its events and the controller's stack in step.
 * Show and Hide each clear the opposite trigger before setting their own, so a quick reversal
 * leaves no stale one pending. GetAnimParameter guards every animator access: an empty result
 * means that step is skipped. RegisterDataMethods makes the same calls reachable by name from
 * scene data.
 */
#include "toolkit/ui/UIMenuBase.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "toolkit/ui/UIMenusController.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UIMenuBase, "UIMenuBase");

void UIMenuBase::Fields(Engine::Archive& ar) {
  ar("animator", animator);
  ar("toEnableOnShow", toEnableOnShow);
  ar("hideOnBack", hideOnBack);
  ar("onShow", onShow);
  ar("onHide", onHide);
  ar("onInteraction", onInteraction);
}

void UIMenuBase::Show() {
  // Must come before the animator calls: GetAnimParameter finds nothing while the animator's own
  // object is off, which it may be if it is this one.
  gameObject()->SetActive(true);
  if (Engine::GameObject* extra = toEnableOnShow.get()) extra->SetActive(true);
  ResetTrigger("Hide");
  // A value here implies that the animator exists, so it is used without another null check.
  if (auto id = GetAnimParameter("Show")) {
    animator->SetTrigger(*id);
    // Taken at once: a screen shown late in a frame must not be drawn as it was before.
    animator->Update(0);
  }
  onShow.Invoke(gameObject()->name);
  if (UIMenusController* controller = menuController.get()) controller->PushPopup(this);
}

void UIMenuBase::Hide() {
  // Listeners are told before the menu leaves the controller's stack and before its object can be
  // switched off.
  onHide.Invoke(gameObject()->name);
  if (UIMenusController* controller = menuController.get()) controller->PopPopup(this);
  ResetTrigger("Show");
  // GetAnimParameter looks only at the animator object's own active flag, so the parent chain is
  // checked separately below.
  auto id = GetAnimParameter("Hide");
  // Under a switched-off parent the animation could never run to its end: off at once.
  if (id && gameObject()->activeInHierarchy()) {
    animator->SetTrigger(*id);  // the hide animation runs; the object stays on meanwhile
    animator->Update(0);        // and from now on (its data says) it takes no touches
  } else
    gameObject()->SetActive(false);
}

// False lets the controller offer the key to the menu shown before this one.
bool UIMenuBase::OnBack() {
  if (!hideOnBack) return false;
  Hide();
  return true;
}

void UIMenuBase::DisableNow() { gameObject()->SetActive(false); }

void UIMenuBase::OnInteraction(const std::string& interactionId) {
  onInteraction.Invoke(gameObject()->name, interactionId);
}

void UIMenuBase::SetMenuController(UIMenusController* controller) { menuController.Reset(controller); }

void UIMenuBase::ResetTrigger(const std::string& id) {
  if (auto hash = GetAnimParameter(id)) animator->ResetTrigger(*hash);
}

std::optional<int32_t> UIMenuBase::GetAnimParameter(const std::string& name) const {
  Engine::Animator* anim = animator.get();
  if (!anim || !anim->gameObject()->activeSelf()) return std::nullopt;
  for (const auto& p : anim->parameters())
    if (p.name == name) return p.nameHash;
  return std::nullopt;
}

// The methods are found by type name, but the calls are virtual, so a derived type's own Show or
// Hide runs. An object that is not a menu fails the cast and the call is ignored.
void UIMenuBase::RegisterDataMethods(const std::string& typeName) {
  using Engine::ComponentRegistry;
  auto menu = [](Engine::Object* o) { return dynamic_cast<UIMenuBase*>(o); };
  ComponentRegistry::RegisterMethod(typeName, "Show", [menu](Engine::Object* o, const auto&) {
    if (auto* m = menu(o)) m->Show();
  });
  ComponentRegistry::RegisterMethod(typeName, "Hide", [menu](Engine::Object* o, const auto&) {
    if (auto* m = menu(o)) m->Hide();
  });
  ComponentRegistry::RegisterMethod(typeName, "DisableNow", [menu](Engine::Object* o, const auto&) {
    if (auto* m = menu(o)) m->DisableNow();
  });
  ComponentRegistry::RegisterMethod(typeName, "OnInteraction", [menu](Engine::Object* o, const auto& arg) {
    // An argument that is not a string still raises the event, with an empty interaction id.
    if (auto* m = menu(o)) m->OnInteraction(arg.is_string() ? arg.template get<std::string>() : std::string());
  });
}

namespace {
// The constructor runs during static initialisation and covers the base type only; a derived type
// has to call RegisterDataMethods with its own registered name.
struct MenuBaseMethods {
  MenuBaseMethods() { UIMenuBase::RegisterDataMethods("UIMenuBase"); }
} menuBaseMethods;
}  // namespace

}  // namespace Kesto::Toolkit::UI
