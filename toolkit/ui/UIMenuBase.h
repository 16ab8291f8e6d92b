#pragma once
// A full screen or modal popup. It shows and hides itself through an optional animator
// ("Show" and "Hide" triggers) and tells its menus controller, which keeps the shown menus in
// order for the back key. A menu without an animator, or whose animator lacks a parameter,
// simply skips that animation step.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"

namespace Kesto::Toolkit::UI {

class UIMenusController;

class UIMenuBase : public Engine::Component {
public:
  using UIMenuEvent = Engine::Event<std::string>;                         // the menu's name
  using UIMenuInteractionEvent = Engine::Event<std::string, std::string>;  // name, interaction id

  // Designer data.
  Engine::Ref<Engine::Animator> animator;
  Engine::Ref<Engine::GameObject> toEnableOnShow;
  bool hideOnBack = false;
  UIMenuEvent onShow;
  UIMenuEvent onHide;
  UIMenuInteractionEvent onInteraction;

  // Set by the controller that found this menu.
  Engine::Ref<UIMenusController> menuController;

  void Fields(Engine::Archive& ar) override;

  virtual void Show();
  virtual void Hide();
  // Whether the back key was taken (and the menu hidden).
  virtual bool OnBack();

  // Off at once: no event, the controller's stack untouched.
  void DisableNow();
  // Called by controls in the scene data.
  void OnInteraction(const std::string& interactionId);
  void SetMenuController(UIMenusController* controller);
  void ResetTrigger(const std::string& id);
  // Name hash of the animator's parameter called `name`; empty without an animator, while
  // the animator's own object is switched off, or when there is no such parameter.
  std::optional<int32_t> GetAnimParameter(const std::string& name) const;

  // Lets scene data call Show, Hide, DisableNow and OnInteraction on menus of a derived type
  // (the method registry goes by the registered type name).
  static void RegisterDataMethods(const std::string& typeName);
};

}  // namespace Kesto::Toolkit::UI
