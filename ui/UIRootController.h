#pragma once
// Switches between the three main screens as the game goes: the in-game screen alone when a
// level starts or continues, the finish screen over it when the level ends, the gallery alone
// when the player leaves the level. Lives on the object of the menus controller.
//
// The screens are held as menus: the gallery, in-game and finish screens derive from UIMenu
// and nothing here needs more of them than Show.
#include "engine/scene/Component.h"
#include "ui/UIMenu.h"

class AppController;

class UIRootController : public Engine::Component {
public:
  Engine::Ref<AppController> appController;
  Engine::Ref<UIMenu> mainMenu;
  Engine::Ref<UIMenu> coreGame;
  Engine::Ref<UIMenu> finish;

  void Fields(Engine::Archive& ar) override;

  void OnGameExited();
  void OnCoreGameStarted();
  void OnGameEnded();

protected:
  void Awake() override;
};
