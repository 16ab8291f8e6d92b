#include "toolkit/ui/UIMenusController.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"

namespace Kesto::Toolkit::UI {

VERMELO_COMPONENT(Kesto::Toolkit::UI::UIMenusController, "UIMenusController");

void UIMenusController::Fields(Engine::Archive& ar) { ar("defaultMenu", defaultMenu); }

void UIMenusController::Awake() {
  InitSubMenus();
  if (UIMenuBase* menu = defaultMenu.get()) {
    menu->Show();
    HideAllExcept(menu);
  } else {
    HideAll();
  }
}

void UIMenusController::InitSubMenus() {
  allSubMenus.clear();
  for (UIMenuBase* menu : GetComponentsInChildren<UIMenuBase>(true)) allSubMenus.emplace_back(menu);
  for (auto& menu : allSubMenus)
    if (menu) InitSubMenu(menu.get());
}

void UIMenusController::InitSubMenu(UIMenuBase* menu) { menu->SetMenuController(this); }

void UIMenusController::HideAll() { HideAllExcept(nullptr); }

void UIMenusController::HideAllExcept(UIMenuBase* except) {
  auto menus = allSubMenus;  // a hide handler may change the list
  for (auto& menu : menus)
    if (UIMenuBase* m = menu.get(); m && m != except) m->Hide();
}

void UIMenusController::PushPopup(UIMenuBase* popup) { popupStack.emplace_back(popup); }

void UIMenusController::PopPopup(UIMenuBase* popup) {
  // Entries of destroyed menus go too: they read as empty and can never be hidden.
  std::erase_if(popupStack, [popup](const Engine::Ref<UIMenuBase>& m) { return !m || m.get() == popup; });
}

void UIMenusController::ShowDebug(bool) {}

void UIMenusController::Update() {
  if (!Engine::Input::GetKeyUp(Engine::KeyCode::Escape)) return;
  auto stack = popupStack;  // OnBack may hide the menu and so change the stack
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (UIMenuBase* menu = it->get(); menu && menu->OnBack()) break;
}

}  // namespace Kesto::Toolkit::UI
