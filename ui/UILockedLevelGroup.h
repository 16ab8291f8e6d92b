#pragma once
// The panel that stands in the gallery for a whole level group still locked: its picture and
// title, and for a group sold for gems, the price and the buy button; for a group opened by
// playing, how many more levels open it.
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shell/LevelGroup.h"
#include "toolkit/localization/LocalizedText.h"
#include "toolkit/ui/UICurrencyLock.h"

class AppController;

class UILockedLevelGroup : public Engine::Component {
public:
  using LevelGroupEvent = Engine::Event<UILockedLevelGroup*, LevelGroup*>;

  LevelGroupEvent onLevelGroupBought;
  LevelGroupEvent onLevelGroupAttemptToBuyFailed;
  // Designer data.
  Engine::Ref<Engine::UI::Button> purchaseButton;
  Engine::Ref<UICurrencyLock> currencyPrice;
  Engine::Ref<Engine::UI::Image> thumb;
  Engine::Ref<Kesto::Toolkit::Localization::LocalizedText> title;
  // Optional: says how many more levels open a group opened by the completed-level count.
  Engine::Ref<TextWrapper> requirement;
  std::string requirementLocKey = "levels_to_unlock";
  std::string requirementLocKeyOne = "levels_to_unlock_one";

  std::shared_ptr<LevelGroup> levelGroup;
  Engine::Ref<AppController> app;

  void Fields(Engine::Archive& ar) override;

  void Setup(AppController* controller, std::shared_ptr<LevelGroup> group);
  void UpdateCurrencyAvailable();
  void UpdateRequirement();

protected:
  void OnEnable() override;
  void OnDestroy() override;

private:
  Engine::Routine DelayedCurrencyCheck();
  void OnClickPurchase();
  void RemoveListeners();

  Engine::ListenerId purchaseListener = 0;
};
