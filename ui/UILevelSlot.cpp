/*
 * Keeps one gallery tile in step with its level's state. Setup binds the tile to a level and
 * subscribes it to the shell, the game and its button; Refresh then picks the face from the saved
 * completion and the unlock condition. Afterwards events drive it: a level update refreshes the
 * face, a currency change updates the price, and the end of a game checks whether a locked tile
 * has opened. The `locked` flag carries the last face shown from one event to the next, which is
 * how a fresh unlock is noticed.
 */
#include "ui/UILevelSlot.h"

#include <algorithm>
#include <string>

#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/AppController.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"

VERMELO_COMPONENT(UILevelSlot, "UILevelSlot");

namespace {
void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
template <class C>
void SetShown(const Engine::Ref<C>& c, bool shown) {
  if (C* p = c.get()) p->gameObject()->SetActive(shown);
}

std::string LocalizePrice(const std::string& key, int32_t price) {
  using namespace Kesto::Toolkit::Localization;
  auto* manager = LocalizationManager::Instance();
  return manager ? manager->LocalizeFormat(key, {FormatArg(price)}) : LocalizationUtils::Localize(nullptr, key);
}
}  // namespace

void UILevelSlot::Fields(Engine::Archive& ar) {
  ar("button", button);
  ar("levelNum", levelNum);
  ar("specialObj", specialObj);
  ar("complete", complete);
  ar("completeLock", completeLock);
  ar("currencyLock", currencyLock);
  ar("anim", anim);
  ar("snapShot", snapShot);
  ar("completeAnim", completeAnim);
  ar("unlockAnim", unlockAnim);
}

Engine::GameObject* UILevelSlot::Level() const { return levelDef ? levelDef->template_.Get() : nullptr; }

bool UILevelSlot::IsLevel(const Engine::GameObject* levelTemplate) const {
  // False before Setup and for a null template, so two missing levels do not count as a match.
  return levelDef && levelTemplate && LevelTemplateRef::NameOf(levelTemplate) == levelDef->LevelId();
}

void UILevelSlot::Setup(AppController* controller, const ::LevelDef& level, int num, bool isSpecial,
                        ClickAction clickAction) {
  // Must come before `app` is replaced, because the old controller is the one the listeners are
  // removed from.
  RemoveListeners();  // a tile set up again keeps one listener of each kind
  special = isSpecial;
  app.Reset(controller);
  levelDef = level;
  if (controller) {
    controller->onLevelUpdated.AddListener(this, &UILevelSlot::OnLevelUpdated);
    if (CoreController* core = controller->coreGame.get()) {
      core->onGameEnded.AddListener(this, &UILevelSlot::OnGameEnded);
      // The game controller subscribed to is remembered, so the listener is removed from that same
      // one even if the shell's coreGame changes later.
      listenedCore.Reset(core);
    }
  }
  // A lambda cannot be removed by method pointer as the other listeners are, so its id is kept for
  // RemoveListeners.
  if (Engine::UI::Button* b = button.get())
    clickListener = b->onClick.AddListener(this, [this, clickAction] {
      if (clickAction) clickAction(this);
    });
  // A reused tile may still show the animations of its previous level.
  SetShown(completeAnim.get(), false);
  SetShown(unlockAnim.get(), false);
  if (TextWrapper* label = levelNum.get()) label->SetText(std::to_string(num));
  Refresh();
}

void UILevelSlot::Refresh() {
  AppController* controller = app.get();
  if (!controller || !levelDef) return;
  const bool completed = controller->WasLevelCompleted(levelDef->LevelId());
  SetShown(complete.get(), completed);
  if (completed)
    RefreshAsCompleted();
  else
    RefreshAsUncompleted();
}

void UILevelSlot::RefreshAsCompleted() {
  if (UILevelSnapshot* snap = snapShot.get()) {
    // Activated first because SetLevel loads the picture at once only when the object is active;
    // in a hidden gallery the load waits for its OnEnable.
    snap->gameObject()->SetActive(true);
    snap->SetLevel(Level());
  }
  SetShown(levelNum, false);
  SetShown(completeLock.get(), false);
  SetShown(currencyLock, false);
  SetShown(specialObj.get(), false);
  locked = false;
}

// Chooses between the plain number, the number with a price, and the padlock. The currency case
// turns the number back on after the line above it has hidden it for a locked level.
void UILevelSlot::RefreshAsUncompleted() {
  AppController* controller = app.get();
  if (!controller || !levelDef) return;
  const bool unlocked = controller->IsLevelUnlocked(*levelDef);
  SetShown(levelNum, unlocked);
  if (unlocked) {
    SetShown(completeLock.get(), false);
    SetShown(currencyLock, false);
  } else if (levelDef->condition.type == UnlockConditionType::CURRENCY) {
    SetShown(completeLock.get(), false);
    SetShown(currencyLock, true);
    SetShown(levelNum, true);
    UpdateCurrencyPrice();
    // Removed before being added, so repeated refreshes leave one subscription and one price
    // update per change.
    controller->onCurrenciesChanged.RemoveListener(this, &UILevelSlot::UpdateCurrencyPrice);
    controller->onCurrenciesChanged.AddListener(this, &UILevelSlot::UpdateCurrencyPrice);
  } else {
    SetShown(completeLock.get(), true);
    SetShown(currencyLock, false);
    SetShown(levelNum, false);
  }
  SetShown(specialObj.get(), special);
  SetShown(snapShot, false);
  locked = !unlocked;
}

void UILevelSlot::UpdateCurrencyPrice() {
  if (!levelDef) return;
  // The price the shell charges: a negative value in the catalogue costs nothing.
  const int32_t price = std::max(0, levelDef->condition.GetIntValue());
  UICurrencyLock* lock = currencyLock.get();
  if (!lock) return;
  if (TextWrapper* label = lock->text.get()) label->SetText(LocalizePrice(lock->key, price));
  AppController* controller = app.get();
  // A balance equal to the price is enough: 50 gems buy a level at 50. Without a controller the
  // price shows as out of reach.
  lock->SetHasEnoughCurrenciesToBuy(controller && controller->GetCurrencies() >= int64_t(price));
}

void UILevelSlot::OnLevelUpdated(Engine::GameObject* level) {
  // Null means the change is not tied to one level, so the tile refreshes too.
  if (!level || IsLevel(level)) Refresh();
}

void UILevelSlot::OnGameEnded() {
  AppController* controller = app.get();
  CoreController* core = controller ? controller->coreGame.get() : nullptr;
  if (core) {
    ::Level* current = core->CurrentLevelTemplate.get();
    // The tile of the level just played is left as it is; the others drop their completion
    // animation and check their lock, since finishing a level may have opened them.
    if (current && IsLevel(current->gameObject())) return;
  }
  SetShown(completeAnim.get(), false);
  RefreshLock();
}

void UILevelSlot::RefreshLock() {
  AppController* controller = app.get();
  // Acts only on the change from locked to open: `locked` holds the face last drawn, while the
  // controller gives the state now. A Refresh that runs first clears the flag, and the unlock
  // animation is then not shown.
  if (!locked || !controller || !levelDef || !controller->IsLevelUnlocked(*levelDef)) return;
  RefreshAsUncompleted();
  SetShown(unlockAnim.get(), true);
  locked = false;
}

void UILevelSlot::PLayCompleteAnim() { SetShown(completeAnim.get(), true); }

void UILevelSlot::NotifyStarted() {
  if (Engine::Animator* a = anim.get()) a->SetTrigger("Started");
}

void UILevelSlot::OnEnable() {
  if (UICurrencyLock* lock = currencyLock.get()) lock->ResetCorrectState();
}

void UILevelSlot::OnDestroy() { RemoveListeners(); }

// Also runs before the first Setup and may run twice: empty references and a zero id make each
// step a no-op.
void UILevelSlot::RemoveListeners() {
  if (AppController* controller = app.get()) {
    controller->onLevelUpdated.RemoveListener(this, &UILevelSlot::OnLevelUpdated);
    controller->onCurrenciesChanged.RemoveListener(this, &UILevelSlot::UpdateCurrencyPrice);
  }
  if (CoreController* core = listenedCore.get()) core->onGameEnded.RemoveListener(this, &UILevelSlot::OnGameEnded);
  listenedCore.Reset();
  if (Engine::UI::Button* b = button.get(); b && clickListener) b->onClick.RemoveListener(clickListener);
  clickListener = 0;
}
