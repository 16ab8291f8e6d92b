/*
 * Chooses the next level from the catalogue and works the screens between two levels through
 * UiPilot. ChooseNextLevel just reads progress and gems; StartFromGallery then carries out its
 * choice with taps, and LeaveFinishedLevel brings a finished level back to the gallery. Each step
 * waits for the game to show its effect before the next one is taken, and a wait that runs out
 * ends the method with false and a reason in `error`. LeaveFinishedLevel has to succeed before the
 * next choice is made, since that choice depends on the gems it waits for.
 */
#include "app/AutoplayScreens.h"

#include <algorithm>
#include <filesystem>

#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "shell/AppController.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"
#include "shell/UnlockCondition.h"
#include "ui/UIFinish.h"
#include "ui/UILevelSlot.h"
#include "ui/UILockedLevelGroup.h"
#include "ui/UIMainMenu.h"
#include "ui/UIRate.h"
#include "ui/UIUtils.h"

namespace {

constexpr int kScreenWaitFrames = 600;  // ten seconds: show animations and the level's spin

// Goes through the roots in order and returns the first match. Inactive objects are included,
// because a screen has to be found before it is shown so that its showing can be waited for.
template <class T>
T* FindInScene(Engine::Scene& scene) {
  for (Engine::GameObject* root : scene.RootObjects())
    if (T* c = root->GetComponentInChildren<T>(true)) return c;
  return nullptr;
}

// Null counts as not shown, so waits can test a screen that may be missing.
bool Shown(const Engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// Null when the object's transform is not a RectTransform. The callers dereference the result, so
// pass UI elements.
Engine::UI::RectTransform* RectOf(Engine::Component* c) {
  return dynamic_cast<Engine::UI::RectTransform*>(c->gameObject()->transform());
}

// An ended level does not count, so the level just finished cannot be taken for the one being
// started.
bool Playing(CoreController& core) {
  auto* state = core.CurrentState();
  return state && state != core.GS_OFF.get() && state != core.GS_LEVEL_ENDED.get() && core.CurrentLevelTemplate;
}

}  // namespace

std::string NextLevel::Describe() const {
  if (groupToBuy) return "group \"" + groupToBuy->name + "\"";
  return level ? "level \"" + level->LevelId() + "\"" : std::string("nothing");
}

// Walks the catalogue once and returns at the first thing that can be played or paid for. With 50
// gems, a finished level, then a group for 80, then an open group holding a locked level for 30,
// the group is remembered in `forSale` and the level for 30 is returned. The result points into
// `meta`, which must outlive it.
NextLevel ChooseNextLevel(AppController& app, const MetaDef& meta) {
  const int64_t gems = app.GetCurrencies();
  const LevelDef* firstOpen = nullptr;
  NextLevel forSale;  // the first thing for sale that the gems cannot pay for yet
  auto offer = [&](NextLevel candidate, NextLevel& out) {
    if (gems >= candidate.price) {
      out = candidate;
      return true;
    }
    // The first unaffordable offer is kept, not the cheapest: 80 followed by 60 leaves 80.
    if (!forSale.level) forSale = candidate;
    return false;
  };
  auto consider = [&](const LevelDef& def, NextLevel& out) {
    if (app.IsLevelUnlocked(def)) {
      // Noted before the completed check, so a finished level can still serve as the replay when
      // nothing else is left.
      if (!firstOpen) firstOpen = &def;
      if (app.WasLevelCompleted(def.LevelId())) return false;
      out = {};
      out.level = &def;
      return true;
    }
    // Levels locked by another kind of condition cannot be bought, so they are passed over.
    if (def.condition.type != UnlockConditionType::CURRENCY || app.WasLevelCompleted(def.LevelId())) return false;
    NextLevel candidate;
    candidate.level = &def;
    // A negative price counts as 0, so the gems needed never go below nothing.
    candidate.price = std::max(0, def.condition.GetIntValue());
    return offer(candidate, out);
  };
  NextLevel next;
  for (auto& group : meta.levelsGroups) {
    // An empty group has no first level, which the purchase branch below takes with front().
    if (!group || group->levels.empty()) continue;
    if (app.IsLevelGroupUnlocked(*group)) {
      for (auto& def : group->levels)
        if (consider(def, next)) return next;
    } else if (group->condition.type == UnlockConditionType::CURRENCY) {
      NextLevel candidate;
      candidate.level = &group->levels.front();
      candidate.groupToBuy = group.get();
      candidate.price = std::max(0, group->condition.GetIntValue());
      if (offer(candidate, next)) return next;
    }
  }
  if (meta.dailyLevelGroup) {
    const int32_t maxIndex = app.GetMaxDailyLevelIndex();
    // The index limit is inclusive: a `maxIndex` of 2 looks at levels 0, 1 and 2, and a negative
    // one at none. The size test covers an index beyond the list.
    for (int32_t i = 0; i <= maxIndex && i < int32_t(meta.dailyLevelGroup->levels.size()); ++i)
      if (consider(meta.dailyLevelGroup->levels[size_t(i)], next)) return next;
  }
  if (forSale.level) {
    forSale.needsGems = true;
    return forSale;
  }
  next = {};
  // Stays null when no level is open, which RunAutoplay reports as an error.
  next.level = firstOpen;
  return next;
}

bool AutoplayScreens::LeaveFinishedLevel(bool& ratingShown, std::string& error) {
  ratingShown = false;
  auto* finish = FindInScene<UIFinish>(scene);
  auto* gallery = FindInScene<UIMainMenu>(scene);
  CoreController* core = app.coreGame.get();
  if (!finish || !gallery || !core) {
    error = "the game scene has no finish screen or gallery";
    return false;
  }
  Level* level = core->CurrentLevelTemplate.get();
  if (!pilot.WaitFor([&] { return Shown(finish); }, kScreenWaitFrames)) {
    error = "the finish screen did not show";
    return false;
  }
  const std::string shot = UIUtils::GetLevelSnapShotPath(level);
  // With an error code, remove() does not throw, and a file that is not there is no failure.
  std::error_code ec;
  std::filesystem::remove(shot, ec);  // a snapshot left by an earlier play would prove nothing
  if (!pilot.Tap(UiPilot::FindButton(finish->gameObject(), "SnapButton"), kScreenWaitFrames, error)) return false;
  // There is no wait here: the file has to exist once the two frames run by Tap are over.
  if (!std::filesystem::exists(shot, ec)) {
    error = "the snapshot was not written to " + shot;
    return false;
  }
  if (!pilot.Tap(UiPilot::FindButton(finish->gameObject(), "ContinueButton"), kScreenWaitFrames, error)) return false;
  UIRate* rate = finish->uiRate.get();
  // Either screen may come first after Continue, so both are waited for together and the popup is
  // handled if it is the one.
  if (!pilot.WaitFor([&] { return Shown(gallery) || Shown(rate); }, kScreenWaitFrames)) {
    error = "neither the rating popup nor the gallery showed after Continue";
    return false;
  }
  if (Shown(rate)) {
    ratingShown = true;
    // Declined: accepting would open the store page in the system's browser.
    if (!pilot.Tap(UiPilot::FindButton(rate->gameObject(), "NoButton"), kScreenWaitFrames, error)) return false;
  }
  // Seeing the gallery is not enough. ChooseNextLevel reads the gem count next, and with rewards
  // still pending it could take an affordable level for one too dear.
  if (!pilot.WaitFor([&] { return Shown(gallery) && !app.HasPendingLevelRewards(); }, kScreenWaitFrames)) {
    error = "the gallery did not show and collect the level's gems";
    return false;
  }
  return true;
}

bool AutoplayScreens::StartFromGallery(const NextLevel& next, std::string& error) {
  auto* gallery = FindInScene<UIMainMenu>(scene);
  CoreController* core = app.coreGame.get();
  if (!gallery || !core || !next.level) {
    error = "no gallery or no level to start";
    return false;
  }
  if (!pilot.WaitFor([&] { return Shown(gallery); }, kScreenWaitFrames)) {
    error = "the gallery is not shown";
    return false;
  }
  if (next.groupToBuy) {
    UILockedLevelGroup* panel = nullptr;
    // Groups are matched by address, so `next` must come from the same catalogue objects the
    // gallery's panels refer to.
    for (auto& slot : gallery->slots)
      if (slot)
        if (auto* p = slot->GetComponent<UILockedLevelGroup>(); p && p->levelGroup.get() == next.groupToBuy) panel = p;
    if (!panel) {
      error = "the gallery shows no panel for the group to buy";
      return false;
    }
    if (!pilot.ScrollIntoView(gallery->scrollRect.get(), *RectOf(panel), error)) return false;
    if (!pilot.Tap(panel->purchaseButton.get(), kScreenWaitFrames, error)) return false;
    // Success is judged by the group's unlocked state, not by the tap, which just shows that the
    // button was pressed.
    if (!pilot.WaitFor([&] { return app.IsLevelGroupUnlocked(*next.groupToBuy); }, 60)) {
      error = "buying the group failed";
      return false;
    }
  }
  // The list is rebuilt by a purchase: look the tile up afresh, once it is there.
  UILevelSlot* tile = nullptr;
  // The result of the wait is not needed, because `tile` stays null if it runs out. Levels are
  // compared by id here, not by address.
  pilot.WaitFor(
      [&] {
        for (auto& slot : gallery->levelSlots)
          if (slot && slot->levelDef && slot->levelDef->LevelId() == next.level->LevelId()) tile = slot.get();
        return tile != nullptr;
      },
      60);
  if (!tile) {
    error = "the gallery shows no tile for level \"" + next.level->LevelId() + "\"";
    return false;
  }
  if (!pilot.ScrollIntoView(gallery->scrollRect.get(), *RectOf(tile), error)) return false;
  // For a level sold for gems this same tap makes the purchase, so there is no separate buying
  // step as for a group.
  if (!pilot.Tap(tile->button.get(), kScreenWaitFrames, error)) return false;
  // A level bought with gems starts a moment after its purchase.
  if (!pilot.WaitFor([&] { return Playing(*core); }, 300)) {
    error = "tapping the tile of level \"" + next.level->LevelId() + "\" did not start it";
    return false;
  }
  return true;
}
