/*
 * Builds the scrolling level gallery and runs what happens on it: taps on levels, purchases,
 * rewards, the settings drawer and automatic scrolling. InitLevels throws the old list away and
 * lays out a new one with a single y cursor that starts near zero and goes down into negative
 * values. The positions it leaves behind, dailyArtPosY and maxSlotY, are what ScrollToRoutine and
 * Update later work from. Show rebuilds the list if needed and only then applies a pending reward,
 * which needs the new tiles. OnSetup must have run with a controller for list, schedule and gem
 * changes to reach the screen.
 */
#include "ui/UIMainMenu.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "shell/AppController.h"
#include "shell/AppSettings.h"
#include "toolkit/pooling/PoolsManager.h"
#include "toolkit/version/VersionUtils.h"

VERMELO_COMPONENT(UIMainMenu, "UIMainMenu");

using Engine::UI::RectTransform;
using Kesto::Toolkit::Pooling::PoolsManager;
using Kesto::Toolkit::UI::UIMoveToTarget;

namespace {
// Gives null both for a null component and for one whose transform is not a rectangle, so callers
// test only the result.
RectTransform* RectOf(const Engine::Component* c) {
  return c ? dynamic_cast<RectTransform*>(c->transform()) : nullptr;
}

// Brings every rectangle from `t` up to the canvas in step with its anchored position, so a
// world position read right after layout (before the canvas's own pass) is the laid-out one.
void SyncUpwards(Engine::Transform* t) {
  for (; t; t = t->parent())
    if (auto* rt = dynamic_cast<RectTransform*>(t)) rt->SyncPosition();
}
}  // namespace

void UIMainMenu::Fields(Engine::Archive& ar) {
  UIMenu::Fields(ar);
  ar("version", version);
  ar("vibrationToggle", vibrationToggle);
  ar("soundsToggle", soundsToggle);
  ar("currencyCounter", currencyCounter);
  ar("movingCurrencyTemplate", movingCurrencyTemplate);
  ar("movingCurrencyTarget", movingCurrencyTarget);
  ar("settingsMenuAnim", settingsMenuAnim);
  ar("settingsCloseArea", settingsCloseArea);
  ar("storageNote", storageNote);
  ar("levelSlotTemplate", levelSlotTemplate);
  ar("dailyLevelSlotTemplate", dailyLevelSlotTemplate);
  ar("lockedLevelGroupTemplate", lockedLevelGroupTemplate);
  ar("levelsCont", levelsCont);
  ar("levelCount", levelCount);
  ar("lockedLevelPopup", lockedLevelPopup);
  ar("moreGemsLocKey", moreGemsLocKey);
  ar("moreGemsLocKeyOne", moreGemsLocKeyOne);
  ar("dailyArtButtonTemplate", dailyArtButtonTemplate);
  ar("backToTopButton", backToTopButton);
  ar("miniDailyArtButton", miniDailyArtButton);
  ar("dailyArtTitleTemplate", dailyArtTitleTemplate);
  ar("separatorTemplate", separatorTemplate);
  ar("scrollCont", scrollCont);
  ar("autoScrollDuration", autoScrollDuration);
  ar("spacing", spacing);
  ar("contentHeight", contentHeight);
  ar("scrollToDelta", scrollToDelta);
  ar("scrollRect", scrollRect);
  ar("bottomMargin", bottomMargin);
}

void UIMainMenu::OnSetup() {
  AppController* app = appController.get();
  if (!app) {
    Engine::Log::Error("UIMainMenu has no application controller", this);
    return;
  }
  // Set up twice (by hand, then by the root controller) still listens once.
  app->onLevelListUpdated.RemoveListener(this, &UIMainMenu::InitLevels);
  app->onDailyScheduleChanged.RemoveListener(this, &UIMainMenu::OnDailyScheduleChanged);
  app->onCurrenciesChanged.RemoveListener(this, &UIMainMenu::UpdateCurrencies);
  app->onLevelListUpdated.AddListener(this, &UIMainMenu::InitLevels);
  app->onDailyScheduleChanged.AddListener(this, &UIMainMenu::OnDailyScheduleChanged);
  app->onCurrenciesChanged.AddListener(this, &UIMainMenu::UpdateCurrencies);
  // The gems of a won level are counted up when the gallery collects them, not before.
  if (auto* counter = currencyCounter.get()) counter->Init(app->GetShownCurrencies());
}

void UIMainMenu::Start() {
  if (AppSettings* settings = AppSettings::Instance()) {
    // Without notifying: the toggles' own listeners (a click sound, the setting itself) are
    // for the player's taps, not for showing the stored value.
    if (auto* toggle = vibrationToggle.get()) toggle->SetIsOnWithoutNotify(settings->VibrationsEnabled());
    if (auto* toggle = soundsToggle.get()) toggle->SetIsOnWithoutNotify(settings->AudioEnabled());
  }
  if (TextWrapper* label = version.get())
    if (auto data = Kesto::Toolkit::VersionUtils::GetVersionData()) label->SetText(data->GetVersionLongName());
}

// The list comes before the reward because ApplyPendingRewards searches levelSlots for the won
// level's tile. ToggleMenu(false) closes a drawer left open from the last visit.
void UIMainMenu::Show() {
  UIMenu::Show();
  if (ShouldRecreateLevelsList()) InitLevels();
  UpdateCompleteCount();
  ToggleMenu(false);
  ApplyPendingRewards();
}

void UIMainMenu::Hide() { UIMenu::Hide(); }

// Rebuilds without asking ShouldRecreateLevelsList, since a changed schedule can add daily tiles
// while the button at the top stays as it was.
void UIMainMenu::OnDailyScheduleChanged() {
  InitLevels();
  ApplyPendingRewards();
}

bool UIMainMenu::ShouldRecreateLevelsList() {
  if (slots.empty()) return true;
  if (bool(dailyArtButton) != ShouldShowDailyArtButton()) return true;
  // A group opened by the completed-level count raises no list event: its locked panel would
  // stand in for levels the player can already play.
  AppController* app = appController.get();
  for (auto& slot : slots)
    if (auto* panel = slot ? slot->GetComponent<UILockedLevelGroup>() : nullptr)
      if (app && panel->levelGroup && app->IsLevelGroupUnlocked(*panel->levelGroup)) return true;
  return false;
}

bool UIMainMenu::ShouldShowDailyArtButton() {
  AppController* app = appController.get();
  const LevelGroup* daily = app && app->metaDef ? app->metaDef->dailyLevelGroup.get() : nullptr;
  if (!daily || daily->levels.empty()) return false;
  // Signed 64-bit, so that a negative index from the controller would compare as smaller than n -
  // 1 instead of turning into a huge unsigned number. With 10 daily levels, a highest index of 8
  // shows the button at once; at 9 it shows only until the last level is completed.
  const int64_t n = int64_t(daily->levels.size());
  if (int64_t(app->GetMaxDailyLevelIndex()) < n - 1) return true;
  return !app->WasLevelCompleted(daily->levels.back().LevelId());
}

// Returns null when the template is missing or the copy fails, and then nothing is added to slots.
// The new element has no position yet: the caller places it and moves the cursor.
template <class T>
T* UIMainMenu::CreateElement(T* templ) {
  if (!templ) return nullptr;
  T* copy = PoolsManager::InstantiateTemplate(templ, levelsCont.get());
  if (!copy) return nullptr;
  // Active before its set-up, which may start routines of its own.
  copy->gameObject()->SetActive(true);
  slots.emplace_back(copy->gameObject());
  return copy;
}

void UIMainMenu::InitLevels() {
  slots.clear();
  if (RectTransform* cont = levelsCont.get()) {
    // A copy of the child list, so that destroying children cannot disturb the loop. Everything
    // under levelsCont goes, not only what slots held, so nothing permanent can be kept there.
    const std::vector<Engine::Transform*> children = cont->Children();
    for (Engine::Transform* child : children) Engine::Destroy(child->gameObject());
  }
  levelSlots.clear();
  dailyArtButton.Reset();

  AppController* app = appController.get();
  // The number shown on the next tile. It runs on from group to group, while y is the top edge of
  // the next element, one gap below the top of the list to begin with.
  int num = 1;
  float y = -spacing;

  if (ShouldShowDailyArtButton()) {
    if (UIDailyArtButton* button = CreateElement(dailyArtButtonTemplate.get())) {
      dailyArtButton.Reset(button);
      // When the button's countdown ends, the whole list is laid out again, and this button is
      // replaced or left out.
      button->timerDidFinish.AddListener(this, &UIMainMenu::InitLevels);
      button->Setup(app, [this] { OnClickDailyArtButton(); });
      PlaceSlotOnMenu(RectOf(button), y);
    }
  }

  if (app && app->metaDef)
    for (const auto& group : app->metaDef->levelsGroups) {
      if (!group) continue;
      CreateGroup(group, {}, num, y);
      // Follows a locked panel as well as an open group, and also the last group, where it divides
      // the groups from the daily section.
      if (RectTransform* separator = CreateElement(separatorTemplate.get())) PlaceSlotOnMenu(separator, y);
    }

  if (RectTransform* title = CreateElement(dailyArtTitleTemplate.get())) PlaceSlotOnMenu(title, y);
  // The cursor has already passed the title and its gap, so this is the top edge of the first
  // daily row. ScrollToDailyArt negates it to get a scroll offset.
  dailyArtPosY = y;

  if (app && app->metaDef && app->metaDef->dailyLevelGroup) {
    // Only the daily levels open so far (with the clock set back, maybe none), so the tiles
    // and the level counter agree.
    if (app->GetOpenDailyLevelCount() > 0) {
      auto open = [app](size_t index) { return app->IsDailyLevelOpen(index); };
      if (UILevelSlot* daily = dailyLevelSlotTemplate.get()) {
        int day = 1;  // a daily tile is a day of the calendar, not the next level of a group
        // A locked daily group goes through CreateGroup, which puts up the locked panel in place
        // of tiles.
        if (app->IsLevelGroupUnlocked(*app->metaDef->dailyLevelGroup))
          CreateGroupLevels(*app->metaDef->dailyLevelGroup, open, day, y, daily);
        else
          CreateGroup(app->metaDef->dailyLevelGroup, open, num, y);
      } else {
        CreateGroup(app->metaDef->dailyLevelGroup, open, num, y);
      }
    }
  }

  y -= std::max(bottomMargin, 0.0f);
  // The lowest point of the list, as a negative number. The container's height is its absolute
  // value: a cursor that ends at -2600 gives a height of 2600.
  maxSlotY = y;
  if (RectTransform* cont = levelsCont.get()) cont->sizeDelta = {0, std::fabs(y)};
  // A bought group or a new daily level changes what is open while the gallery is up.
  UpdateCompleteCount();
}

// Takes y as the element's top edge, positions the element by its middle and leaves y at the top
// edge of the next one. With a spacing of 20, an element 100 high at y = -20 is put at -70, and y
// becomes -140.
void UIMainMenu::PlaceSlotOnMenu(RectTransform* rect, float& y) {
  if (!rect) return;
  const float h = rect->sizeDelta.y;
  y -= h / 2;
  rect->anchoredPosition = {0, y};
  y -= h / 2 + spacing;
}

// A locked group shows one panel and leaves num alone, so the next open group goes on from the
// same number. Once the group opens, the numbers after it move up by its level count.
void UIMainMenu::CreateGroup(const std::shared_ptr<LevelGroup>& group, const LevelFilter& shown, int& num, float& y) {
  AppController* app = appController.get();
  if (!app || !group) return;
  if (!app->IsLevelGroupUnlocked(*group)) {
    if (UILockedLevelGroup* panel = CreateElement(lockedLevelGroupTemplate.get())) {
      panel->Setup(app, group);
      // The price is read from the group when the purchase fails, and the popup then shows only
      // the part the player lacks.
      panel->onLevelGroupAttemptToBuyFailed.AddListener(
          this, [this](UILockedLevelGroup*, LevelGroup* g) { ShowMoreGemsNeeded(g->condition.GetIntValue()); });
      PlaceSlotOnMenu(RectOf(panel), y);
    }
    return;
  }
  CreateGroupLevels(*group, shown, num, y, levelSlotTemplate.get());
}

// While rows are laid out y is the middle of the current row, and it goes back to being a top edge
// at the end. With tiles 150 by 200, a spacing of 20 and y = -20, three levels land at (-85,
// -120), (85, -120) and (-85, -340), and y ends at -460.
void UIMainMenu::CreateGroupLevels(const LevelGroup& group, const LevelFilter& shown, int& num, float& y,
                                   UILevelSlot* templ) {
  AppController* app = appController.get();
  if (!templ || group.levels.empty()) return;
  const RectTransform* templRect = RectOf(templ);
  const Engine::Vector2 size = templRect ? templRect->sizeDelta : Engine::Vector2(0, 0);
  const float w = size.x, h = size.y;
  // Depends on the kind of condition, not on whether it has been met, so tiles of a group already
  // bought still count as special.
  const bool special = group.condition.type != UnlockConditionType::UNLOCKED;

  size_t placed = 0;  // tiles laid out so far: the position in the two columns
  for (size_t i = 0; i < group.levels.size(); ++i) {
    // A skipped level uses up neither a number nor a place, so the tiles shown stay in unbroken
    // order.
    if (shown && !shown(i)) continue;
    if (placed % 2 == 0) y -= placed == 0 ? h / 2 : spacing + h;  // a new row
    UILevelSlot* slot = CreateElement(templ);
    if (slot) {
      slot->Setup(app, group.levels[i], num, special, [this](UILevelSlot* s) { OnClickLevel(s); });
      const float x = (spacing + w) / 2;
      if (RectTransform* rect = RectOf(slot)) rect->anchoredPosition = {placed % 2 == 0 ? -x : x, y};
      levelSlots.emplace_back(slot);
    }
    // Both counters move on even if the copy failed, so the tiles after it keep their numbers and
    // columns.
    ++num;
    ++placed;
  }
  // With no tile placed y was never moved to a row's middle, so stepping out of the last row would
  // leave an empty gap.
  if (placed == 0) return;
  y -= h / 2 + spacing;
}

void UIMainMenu::UpdateCompleteCount() {
  AppController* app = appController.get();
  TextWrapper* label = levelCount.get();
  if (!app || !label) return;
  label->SetText(std::to_string(app->GetCompletedLevelCount()) + "/" + std::to_string(app->GetAvailableLevelCount()));
}

void UIMainMenu::ShowMoreGemsNeeded(int64_t price) {
  AppController* app = appController.get();
  UIIntParamPopup* popup = lockedLevelPopup.get();
  if (!app || !popup) return;
  // With a price of 500 and 320 gems this gives 180. The lower bound keeps the message from asking
  // for zero or fewer gems if the balance has grown since the failed purchase, and the upper bound
  // makes the cast to int below fit.
  const int64_t missing = std::clamp<int64_t>(price - app->GetCurrencies(), 1, INT32_MAX);
  popup->Show(int(missing), moreGemsLocKey, moreGemsLocKeyOne);
}

void UIMainMenu::UpdateCurrencies() {
  AppController* app = appController.get();
  if (auto* counter = currencyCounter.get(); counter && app) counter->SetTargetValue(app->GetShownCurrencies());
}

// Returns the index in levelSlots of the tile that played the reward, or -1 if there was no reward
// or no tile for its level. The controller applies the reward before the search, so a missing tile
// costs only the animation.
int UIMainMenu::ApplyPendingRewards() {
  AppController* app = appController.get();
  if (!app) return -1;
  std::optional<PendingLevelRewards> reward = app->ApplyPendingLevelRewards();
  if (!reward) return -1;
  for (size_t i = 0; i < levelSlots.size(); ++i) {
    UILevelSlot* slot = levelSlots[i].get();
    if (!slot || !slot->IsLevel(reward->level.get())) continue;
    slot->PLayCompleteAnim();
    // InitLevels may have placed this tile a moment ago in the same call, and the icons take their
    // starting point from its world position just below.
    SyncUpwards(slot->transform());
    // The icons start after one second, are scattered up to 50 units each way and, as the parent
    // is null, are created under this menu.
    StartIfShown(PopTemplates(movingCurrencyTemplate.get(), slot->transform()->position(), movingCurrencyTarget.get(),
                              reward->currenciesWon, 0.4f, {50, 50}, 1, nullptr));
    return int(i);
  }
  return -1;
}

void UIMainMenu::OnClickLevel(UILevelSlot* levelSlot) {
  AppController* app = appController.get();
  if (!app || !levelSlot || !levelSlot->levelDef) return;
  // A copy: starting or buying the level may rebuild the list and its tiles.
  const LevelDef def = *levelSlot->levelDef;
  // The start callback may run after the list has been rebuilt, so it holds a reference it can
  // test instead of a bare pointer.
  Engine::Ref<UILevelSlot> slot(levelSlot);
  if (app->IsLevelUnlocked(def)) {
    app->TryStartLevel(def, [slot] {
      if (UILevelSlot* s = slot.get()) s->NotifyStarted();
    });
    return;
  }
  // Reached only for a level still locked. A condition of 30 completed levels with 24 done shows
  // 6, a level sold for gems is bought on this tap, and other kinds of condition ignore it.
  switch (def.condition.type) {
    case UnlockConditionType::LEVEL_COUNT:
      if (UIIntParamPopup* popup = lockedLevelPopup.get())
        popup->Show(def.condition.GetIntValue() - app->GetCompletedLevelCount());
      break;
    case UnlockConditionType::CURRENCY:
      if (app->TryUnlockLevelWithCurrency(def))
        StartIfShown(RetryClickRoutine(slot));
      else
        ShowMoreGemsNeeded(def.condition.GetIntValue());
      break;
    default:
      break;
  }
}

// Runs the tap again after a purchase, and this time OnClickLevel finds the level unlocked and
// starts it. The reference is taken by value so that the routine keeps its own across the wait; if
// the tile has gone by then, nothing starts.
Engine::Routine UIMainMenu::RetryClickRoutine(Engine::Ref<UILevelSlot> slot) {
  co_await Engine::WaitForSeconds{1.5f};
  if (UILevelSlot* s = slot.get()) OnClickLevel(s);
}

void UIMainMenu::OnClickBackToTopButton() { StartIfShown(ScrollToRoutine(0)); }

void UIMainMenu::OnClickDailyArtButton() { ScrollToDailyArt(); }

void UIMainMenu::ScrollToDailyArt() { StartIfShown(ScrollToRoutine(-dailyArtPosY)); }

void UIMainMenu::ToggleMenu(bool on) {
  Engine::Animator* anim = settingsMenuAnim.get();
  // Without an animator settingsMenuOn stays as it was, so the back key never spends a press on a
  // drawer that cannot open.
  if (!anim) return;
  settingsMenuOn = on;
  // Done before the animation starts, so the drawer opens at its final height.
  if (on) UpdateStorageNote();
  anim->SetBool("visible", on);
  if (Engine::GameObject* area = settingsCloseArea.get(); area && area->activeSelf() != on) area->SetActive(on);
}

void UIMainMenu::UpdateStorageNote() {
  Engine::GameObject* note = storageNote.get();
  const bool show = Engine::Application::storageMayBeCleared();
  // Leaving when the note is already in the right state keeps its height from being counted twice.
  // A drawer of 400 with a note of 60 grows to 460 once, and shrinks by 60 only when the note is
  // hidden again.
  if (!note || note->activeSelf() == show) return;
  note->SetActive(show);
  RectTransform* drawer = RectOf(settingsMenuAnim.get());
  RectTransform* line = dynamic_cast<RectTransform*>(note->transform());
  if (drawer && line) drawer->sizeDelta.y += show ? line->sizeDelta.y : -line->sizeDelta.y;
}

// The back key closes the settings drawer first.
bool UIMainMenu::OnBack() {
  if (settingsMenuOn) {
    ToggleMenu(false);
    return true;
  }
  return UIMenu::OnBack();
}

void UIMainMenu::ToggleMenu() { ToggleMenu(!settingsMenuOn); }

void UIMainMenu::ToggleVibrate(bool on) {
  if (AppSettings* settings = AppSettings::Instance()) settings->SetVibrationsEnabled(on);
}

void UIMainMenu::ToggleAudio(bool on) {
  if (AppSettings* settings = AppSettings::Instance()) settings->SetAudioEnabled(on);
}

void UIMainMenu::OpenUrl(const std::string& url) { Engine::Application::OpenURL(url); }

// The rectangle is synced first so that a change made through its anchored position is included.
// The offset is zero at the top and grows as the list moves up.
float UIMainMenu::ScrollOffset() const {
  Engine::Transform* t = scrollCont.get();
  if (!t) return 0;
  if (auto* rt = dynamic_cast<RectTransform*>(t)) rt->SyncPosition();
  return t->localPosition.y;
}

Engine::Routine UIMainMenu::ScrollToRoutine(float target) {
  if (isScrolling) co_return;  // a second request while scrolling is ignored
  isScrolling = true;
  // Any speed left from a drag would otherwise keep moving the content against the animation.
  if (Engine::UI::ScrollRect* scroll = scrollRect.get()) scroll->StopMovement();
  // A list shorter than the view has nowhere to scroll but its top.
  const float maxOffset = std::max(0.0f, -maxSlotY - contentHeight);
  // With dailyArtPosY at -2000 and scrollToDelta at -100 the target is 1900. If maxSlotY is -2600
  // and contentHeight 1200, the list can scroll only 1400, so it stops there.
  target = std::clamp(target + scrollToDelta, 0.0f, maxOffset);
  float remaining = autoScrollDuration;
  const float start = ScrollOffset();
  auto setOffset = [this](float offset) {
    Engine::Transform* t = scrollCont.get();
    if (!t) return;
    if (auto* rt = dynamic_cast<RectTransform*>(t)) rt->SyncPosition();  // take in a drag first
    t->localPosition.y = offset;
  };
  // A duration of zero skips the loop, and with it the division, and jumps straight to the target.
  while (remaining > 0) {
    // Each offset is worked out from the fixed start, so errors do not add up. With 0.2 of 0.5
    // seconds remaining, the content is 60 percent of the way.
    setOffset(Engine::Lerp(start, target, 1 - remaining / autoScrollDuration));
    co_await Engine::WaitForEndOfFrame{};
    remaining -= Engine::Time::deltaTime();
  }
  // The last frame rarely ends exactly at zero time remaining, so the target is set outright.
  setOffset(target);
  isScrolling = false;
}

Engine::Routine UIMainMenu::PopTemplates(UIMoveToTarget* templ, Engine::Vector3 initialPosition,
                                         RectTransform* targetTransform, int64_t number, float duration,
                                         Engine::Vector2 randomMaxOffset, float delay, Engine::Transform* parent) {
  // Held as references: the routine outlives this call.
  const Engine::Ref<UIMoveToTarget> source(templ);
  const Engine::Ref<RectTransform> target(targetTransform);
  const Engine::Ref<Engine::Transform> under(parent);
  // Remembered before the wait, because afterwards an empty reference could also mean that a
  // parent which was given has been destroyed. In that case the routine ends instead of falling
  // back to this menu.
  const bool ownParent = parent == nullptr;
  co_await Engine::WaitForSeconds{delay};

  AppController* app = appController.get();
  // Without a catalogue the cap is zero and no icon flies; the gems themselves do not depend on
  // this routine.
  const int64_t cap = app && app->metaDef ? app->metaDef->currencyMaxAnimationCount : 0;
  // For 20 gems, a cap of 10 and a duration of 0.4, ten icons appear with waits of 0.02 that add
  // up to 0.2 seconds.
  const int64_t count = std::min(number, cap);
  // The wait divides by the requested number, not the capped count: a capped burst is quicker.
  const float step = number > 0 ? duration / float(number) : 0;
  Engine::Random& random = Engine::Random::Shared();
  for (int64_t i = 0; i < count; ++i) {
    // Looked up again for each icon, since the template or the parent may disappear during the
    // wait between two of them.
    UIMoveToTarget* original = source.get();
    Engine::Transform* into = ownParent ? transform() : under.get();
    if (!original || !into) co_return;
    Engine::GameObject* copy = Engine::Instantiate(original->gameObject(), into, false);
    if (!copy) co_return;
    // Drops entries whose icon no longer exists, so the list does not grow with every reward.
    std::erase_if(flyingCurrencies, [](const Engine::Ref<Engine::GameObject>& g) { return !g; });
    flyingCurrencies.emplace_back(copy);
    copy->SetActive(true);
    copy->transform()->SetPosition(initialPosition +
                                   Engine::Vector3(random.Range(-randomMaxOffset.x, randomMaxOffset.x),
                                                   random.Range(-randomMaxOffset.y, randomMaxOffset.y), 0));
    if (auto* move = copy->GetComponent<UIMoveToTarget>()) {
      move->target = target;
      move->StartMove();
    }
    co_await Engine::WaitForSeconds{step};
  }
}

void UIMainMenu::Update() {
  // The floating buttons keep their state during an automatic scroll and are brought up to date
  // when it ends.
  if (isScrolling) return;
  const float s = ScrollOffset();
  if (UIShowable* mini = miniDailyArtButton.get()) {
    bool visible = false;
    if (UIDailyArtButton* button = dailyArtButton.get()) {
      const RectTransform* rect = button->rectTranform ? button->rectTranform.get() : RectOf(button);
      const float h = rect ? rect->rect().height : 0;
      // A list that ends before the daily section reaches the top of the view is as far as the
      // button would take it: there it would do nothing.
      const float reachable = std::max(0.0f, -maxSlotY - contentHeight) - 1;
      // The lower limit is the offset at which the large button at the top has scrolled out of
      // view. With a spacing of 20, a height of 180 and the figures from ScrollToRoutine's
      // example, the small button shows from 200 up to, but not including, 1399.
      visible = s >= spacing + h && s < std::min(scrollToDelta - dailyArtPosY, reachable);
    }
    mini->SetVisible(visible, 1);
  }
  if (UIShowable* top = backToTopButton.get()) top->SetVisible(s > 50, 1);
}

// Hiding stops the routines: icons in flight would freeze under the hidden gallery and the rest
// never come. The gems were credited when the reward was applied, so the reward is settled at
// once: the icons go and the counter shows the total.
void UIMainMenu::OnDisable() {
  // A stopped routine never reaches its own reset, and a flag left set would block later scrolls
  // and freeze Update.
  isScrolling = false;
  for (auto& icon : flyingCurrencies)
    if (Engine::GameObject* go = icon.get()) Kesto::Toolkit::Pooling::PoolsManager::ReleaseObject(go);
  flyingCurrencies.clear();
  if (AppController* app = appController.get(); app && currencyCounter) currencyCounter->Init(app->GetCurrencies());
}

void UIMainMenu::StartIfShown(Engine::Routine routine) {
  // Parents count too: a menu that is active itself but sits under an inactive object starts
  // nothing.
  if (gameObject()->activeInHierarchy()) StartCoroutine(std::move(routine));
}

namespace {
// The file-scope object below runs this constructor during static initialisation, which ties each
// name to its method. Callers find a method by the string, so renaming the C++ method alone does
// not affect them.
struct UIMainMenuMethods {
  UIMainMenuMethods() {
    using Engine::ComponentRegistry;
    UIMainMenu::RegisterDataMethods("UIMainMenu");
    auto menu = [](Engine::Object* o) { return dynamic_cast<UIMainMenu*>(o); };
    // For methods without parameters: an argument that comes with the call is ignored, and so is a
    // call on an object of another type.
    auto plain = [menu](const char* name, void (UIMainMenu::*m)()) {
      ComponentRegistry::RegisterMethod("UIMainMenu", name, [menu, m](Engine::Object* o, const auto&) {
        if (auto* g = menu(o)) (g->*m)();
      });
    };
    // For switches: a call whose argument is not a boolean does nothing, so the stored setting is
    // never changed by a guess.
    auto flag = [menu](const char* name, void (UIMainMenu::*m)(bool)) {
      ComponentRegistry::RegisterMethod("UIMainMenu", name, [menu, m](Engine::Object* o, const auto& arg) {
        if (auto* g = menu(o); g && arg.is_boolean()) (g->*m)(arg.template get<bool>());
      });
    };
    plain("OnClickBackToTopButton", &UIMainMenu::OnClickBackToTopButton);
    plain("ScrollToDailyArt", &UIMainMenu::ScrollToDailyArt);
    plain("OnClickDailyArtButton", &UIMainMenu::OnClickDailyArtButton);
    flag("ToggleVibrate", &UIMainMenu::ToggleVibrate);
    flag("ToggleAudio", &UIMainMenu::ToggleAudio);
    // A button gives no argument and flips the drawer; a toggle gives its value.
    ComponentRegistry::RegisterMethod("UIMainMenu", "ToggleMenu", [menu](Engine::Object* o, const auto& arg) {
      if (auto* g = menu(o)) {
        if (arg.is_boolean())
          g->ToggleMenu(arg.template get<bool>());
        else
          g->ToggleMenu();
      }
    });
    ComponentRegistry::RegisterMethod("UIMainMenu", "OpenUrl", [menu](Engine::Object* o, const auto& arg) {
      if (auto* g = menu(o); g && arg.is_string()) g->OpenUrl(arg.template get<std::string>());
    });
  }
} uiMainMenuMethods;
}  // namespace
