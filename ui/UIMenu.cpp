/*
 * Ties a screen to its application controller: Setup stores the reference before it calls OnSetup,
 * so an override can already use appController there.
 */
#include "ui/UIMenu.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/AppController.h"

VERMELO_COMPONENT(UIMenu, "UIMenu");

void UIMenu::Fields(Engine::Archive& ar) {
  UIMenuBase::Fields(ar);
  ar("appController", appController);
}

void UIMenu::Setup(AppController* controller) {
  appController.Reset(controller);
  OnSetup();
}

namespace {
struct UIMenuMethods {
  UIMenuMethods() { UIMenu::RegisterDataMethods("UIMenu"); }
} uiMenuMethods;
}  // namespace
