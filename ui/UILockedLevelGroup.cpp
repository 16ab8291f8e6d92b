/*
 * Presents a locked group of levels with either a gem price and a purchase button, or the number
 * of levels still to complete. Setup binds the panel to a group and picks the form from its unlock
 * condition; currency changes then update the price tag, and each enabling rereads the level
 * count. A click asks the shell to unlock the group and reports the outcome through one of two
 * events, leaving the follow-up to their listeners.
 */
#include "ui/UILockedLevelGroup.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "shell/AppController.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"
#include "ui/UIIntParamPopup.h"

VERMELO_COMPONENT(UILockedLevelGroup, "UILockedLevelGroup");

namespace {
// The price the shell charges: a negative value in the catalogue costs nothing.
int32_t PriceOf(const LevelGroup& group) { return std::max(0, group.condition.GetIntValue()); }
}  // namespace

void UILockedLevelGroup::Fields(Engine::Archive& ar) {
  ar("onLevelGroupBought", onLevelGroupBought);
  ar("onLevelGroupAttemptToBuyFailed", onLevelGroupAttemptToBuyFailed);
  ar("purchaseButton", purchaseButton);
  ar("currencyPrice", currencyPrice);
  ar("thumb", thumb);
  ar("title", title);
  ar("requirement", requirement);
  ar("requirementLocKey", requirementLocKey);
  ar("requirementLocKeyOne", requirementLocKeyOne);
}

void UILockedLevelGroup::Setup(AppController* controller, std::shared_ptr<LevelGroup> group) {
  using namespace Kesto::Toolkit::Localization;
  // Comes before `app` is replaced, so the old controller loses its listener and the button does
  // not keep two.
  RemoveListeners();
  app.Reset(controller);
  levelGroup = std::move(group);
  if (controller) controller->onCurrenciesChanged.AddListener(this, &UILockedLevelGroup::UpdateCurrencyAvailable);
  UICurrencyLock* price = currencyPrice.get();
  // Hidden first because a reused panel may have shown a price; the currency branch below turns it
  // on again.
  if (price) price->gameObject()->SetActive(false);
  // Called before the null check so that a panel without a group also hides its requirement text.
  UpdateRequirement();
  if (!levelGroup) return;

  if (levelGroup->condition.type == UnlockConditionType::CURRENCY) {
    if (price) {
      price->gameObject()->SetActive(true);
      if (TextWrapper* label = price->text.get()) {
        auto* manager = LocalizationManager::Instance();
        label->SetText(manager ? manager->LocalizeFormat(price->key, {FormatArg(PriceOf(*levelGroup))})
                               : LocalizationUtils::Localize(nullptr, price->key));
      }
    }
    // Left a moment so the price tag's animator has started before it is told the state; a
    // panel built while the gallery is hidden has no frames to wait, so it is told at once.
    if (gameObject()->activeInHierarchy())
      StartCoroutine(DelayedCurrencyCheck());
    else
      UpdateCurrencyAvailable();
    // The button is connected for groups sold for gems; with other conditions a click does nothing
    // here.
    if (Engine::UI::Button* button = purchaseButton.get())
      purchaseListener = button->onClick.AddListener(this, [this] { OnClickPurchase(); });
  }

  if (Engine::UI::Image* picture = thumb.get()) picture->sprite = levelGroup->thumb;
  if (LocalizedText* text = title.get()) text->ChangeKey(levelGroup->titleLocKey);
}

Engine::Routine UILockedLevelGroup::DelayedCurrencyCheck() {
  // The check after the wait reads the group and balance afresh, so a change during the delay is
  // taken into account.
  co_await Engine::WaitForSeconds{0.2f};
  UpdateCurrencyAvailable();
}

void UILockedLevelGroup::OnClickPurchase() {
  AppController* controller = app.get();
  if (!controller || !levelGroup) return;
  // Keeps the group alive through the events: a successful purchase rebuilds the gallery.
  std::shared_ptr<LevelGroup> group = levelGroup;
  // The shell decides the purchase; the price tag's state is display and is not consulted here.
  if (controller->TryUnlockLevelGroupWithCurrency(*group))
    onLevelGroupBought.Invoke(this, group.get());
  else
    onLevelGroupAttemptToBuyFailed.Invoke(this, group.get());
}

void UILockedLevelGroup::UpdateCurrencyAvailable() {
  UICurrencyLock* price = currencyPrice.get();
  AppController* controller = app.get();
  if (!price || !controller || !levelGroup) return;
  // The balance is compared as 64 bits, and one equal to the price is enough.
  price->SetHasEnoughCurrenciesToBuy(controller->GetCurrencies() >= int64_t(PriceOf(*levelGroup)));
}

void UILockedLevelGroup::UpdateRequirement() {
  TextWrapper* label = requirement.get();
  if (!label) return;
  AppController* controller = app.get();
  // Only a level-count condition shows the text; a missing label, controller or group ends in no
  // text and no error.
  const bool byCount = controller && levelGroup && levelGroup->condition.type == UnlockConditionType::LEVEL_COUNT;
  label->gameObject()->SetActive(byCount);
  if (!byCount) return;
  // With 10 levels needed and 7 completed the text says 3. With 12 completed the difference is -2,
  // and the floor of 1 keeps a panel not yet rebuilt from showing zero or less.
  const int missing = std::max(1, levelGroup->condition.GetIntValue() - controller->GetCompletedLevelCount());
  label->SetText(UIIntParamPopup::Format(requirementLocKey, requirementLocKeyOne, missing));
}

// The gallery keeps its panels while a level is played: the count is read again when it shows.
void UILockedLevelGroup::OnEnable() { UpdateRequirement(); }

void UILockedLevelGroup::OnDestroy() { RemoveListeners(); }

// The zeroed id lets Setup and OnDestroy both call this without removing the click listener twice.
void UILockedLevelGroup::RemoveListeners() {
  if (AppController* controller = app.get())
    controller->onCurrenciesChanged.RemoveListener(this, &UILockedLevelGroup::UpdateCurrencyAvailable);
  if (Engine::UI::Button* button = purchaseButton.get(); button && purchaseListener)
    button->onClick.RemoveListener(purchaseListener);
  purchaseListener = 0;
}
