#pragma once
// Knows every menu below it and the order in which they were shown, and hands the back key
// (escape, which is also Android's back button) to the most recently shown menu that takes it.
#include <vector>

#include "engine/scene/Component.h"
#include "toolkit/ui/UIMenuBase.h"

namespace Kesto::Toolkit::UI {

class UIMenusController : public Engine::Component {
public:
  // Designer data.
  Engine::Ref<UIMenuBase> defaultMenu;

  // Menus in the order they were shown; a menu shown twice stands in it twice.
  std::vector<Engine::Ref<UIMenuBase>> popupStack;

  void Fields(Engine::Archive& ar) override;

  // Every menu found below the controller at creation, inactive ones included.
  const std::vector<Engine::Ref<UIMenuBase>>& AllSubMenus() const { return allSubMenus; }

  void InitSubMenus();
  virtual void InitSubMenu(UIMenuBase* menu);
  // Hide() on every menu, shown or not (their onHide is raised again).
  void HideAll();
  void HideAllExcept(UIMenuBase* except);
  void PushPopup(UIMenuBase* popup);
  // Removes every entry of `popup`.
  void PopPopup(UIMenuBase* popup);
  void ShowDebug(bool state);

protected:
  void Awake() override;
  void Update() override;

private:
  std::vector<Engine::Ref<UIMenuBase>> allSubMenus;
};

}  // namespace Kesto::Toolkit::UI
