/*
 * Prepares the menus below this object when it wakes, then follows the events of the application
 * and core controllers to decide which screen shows. The menus are set up and switched off before
 * any listener is added, so a handler never meets a menu that has not been through setup.
 */
#include "ui/UIRootController.h"

#include "core/CoreController.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"
#include "toolkit/ui/UIMenusController.h"

VERMELO_COMPONENT(UIRootController, "UIRootController");

using Kesto::Toolkit::UI::UIMenusController;

void UIRootController::Fields(Engine::Archive& ar) {
  ar("appController", appController);
  ar("mainMenu", mainMenu);
  ar("coreGame", coreGame);
  ar("finish", finish);
}

void UIRootController::Awake() {
  for (UIMenu* menu : GetComponentsInChildren<UIMenu>(true)) {
    // Handed over before OnSetup, so a menu's setup can already use the controller.
    menu->appController = appController;
    menu->OnSetup();
    menu->DisableNow();
  }
  AppController* app = appController.get();
  if (!app) {
    Engine::Log::Error("UIRootController has no application controller", this);
    return;
  }
  app->onGameExited.AddListener(this, &UIRootController::OnGameExited);
  if (CoreController* core = app->coreGame.get()) {
    core->onGameStarted.AddListener(this, &UIRootController::OnCoreGameStarted);
    core->onGameContinued.AddListener(this, &UIRootController::OnCoreGameStarted);
    core->onGameEnded.AddListener(this, &UIRootController::OnGameEnded);
  }
}

void UIRootController::OnGameExited() {
  // Hiding comes first: the other way round, HideAll would take the main menu down again.
  if (auto* menus = GetComponent<UIMenusController>()) menus->HideAll();
  if (UIMenu* menu = mainMenu.get()) menu->Show();
}

void UIRootController::OnCoreGameStarted() {
  UIMenu* menu = coreGame.get();
  if (menu) menu->Show();
  if (auto* menus = GetComponent<UIMenusController>()) menus->HideAllExcept(menu);
}

void UIRootController::OnGameEnded() {
  if (UIMenu* menu = finish.get()) menu->Show();
}
