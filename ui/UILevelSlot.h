#pragma once
// One level tile in the gallery. It shows one of four faces (completed picture, number, number
// with a gem price, padlock) and keeps it current through the application's events, so the
// gallery need not rebuild after a level is won or bought.
#include <functional>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "shell/LevelDef.h"
#include "toolkit/ui/TextWrapper.h"
#include "toolkit/ui/UICurrencyLock.h"
#include "ui/UILevelSnapshot.h"

class AppController;
class CoreController;

class UILevelSlot : public Engine::Component {
public:
  using ClickAction = std::function<void(UILevelSlot*)>;

  // Designer data.
  Engine::Ref<Engine::UI::Button> button;
  Engine::Ref<TextWrapper> levelNum;
  Engine::Ref<Engine::GameObject> specialObj;
  Engine::Ref<Engine::GameObject> complete;
  Engine::Ref<Engine::GameObject> completeLock;
  Engine::Ref<UICurrencyLock> currencyLock;
  Engine::Ref<Engine::Animator> anim;
  Engine::Ref<UILevelSnapshot> snapShot;
  Engine::Ref<Engine::GameObject> completeAnim;
  Engine::Ref<Engine::GameObject> unlockAnim;

  Engine::Ref<AppController> app;
  std::optional<::LevelDef> levelDef;  // none until Setup
  bool special = false;
  bool locked = false;  // the face shown at the last refresh was a locked one

  void Fields(Engine::Archive& ar) override;

  // The level's template root (loaded on first use); null before Setup.
  Engine::GameObject* Level() const;

  void Setup(AppController* controller, const ::LevelDef& level, int num, bool isSpecial, ClickAction clickAction);
  void Refresh();
  void RefreshAsCompleted();
  void RefreshAsUncompleted();
  void UpdateCurrencyPrice();
  void OnLevelUpdated(Engine::GameObject* level);
  void OnGameEnded();
  void RefreshLock();
  void PLayCompleteAnim();
  void NotifyStarted();

  // Whether `levelTemplate` is this tile's level (levels are known by their template's name,
  // as the saved record knows them).
  bool IsLevel(const Engine::GameObject* levelTemplate) const;

protected:
  void OnEnable() override;
  void OnDestroy() override;

private:
  void RemoveListeners();

  Engine::Ref<CoreController> listenedCore;
  Engine::ListenerId clickListener = 0;
};
