#pragma once
// The unlock, completion and purchase rules of the catalogue, read from the saved record on
// every call (nothing is cached). The application controller owns one of these and forwards
// its operations of the same names to it one to one; its events of the same names are the
// ones declared here. The daily schedule stays with the application controller, which hands
// in the number of daily levels open now through `getOpenDailyLevelCount`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "shell/LevelDef.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"
#include "shell/ResourceItemType.h"
#include "shell/SavedDataController.h"
#include "shell/UnlockCondition.h"

class LevelProgress {
public:
  using LevelEvent = Engine::Event<Engine::GameObject*>;
  // Item kind, item name, amount.
  using CurrencyEvent = Engine::Event<ResourceItemType, std::string, int32_t>;

  LevelProgress() = default;
  LevelProgress(SavedDataController* savedDataController, std::shared_ptr<const MetaDef> metaDef)
      : savedDataController(savedDataController), metaDef(std::move(metaDef)) {}
  LevelProgress(const LevelProgress&) = delete;
  LevelProgress& operator=(const LevelProgress&) = delete;

  // Must be set before any call.
  SavedDataController* savedDataController = nullptr;
  // An absent catalogue counts as an empty one.
  std::shared_ptr<const MetaDef> metaDef;
  // Daily levels open now (0 up to the group's size); unset counts as 0.
  std::function<int32_t()> getOpenDailyLevelCount;

  Engine::Event<> onCurrenciesChanged;
  Engine::Event<> onLevelListUpdated;
  LevelEvent onLevelBought;
  LevelEvent onLevelUpdated;
  CurrencyEvent onBuyWithCurrencyCallback;

  // The level's record, created (in memory only) when the level was never recorded. Null for
  // a level that names no template.
  SavedLevelData* GetSavedLevelData(const std::string& levelId);
  SavedLevelData* GetSavedLevelData(const Engine::GameObject* levelTemplate) {
    return GetSavedLevelData(LevelTemplateRef::NameOf(levelTemplate));
  }

  bool WasLevelCompleted(const std::string& levelId);
  bool WasLevelCompleted(const Engine::GameObject* levelTemplate) {
    return WasLevelCompleted(LevelTemplateRef::NameOf(levelTemplate));
  }
  // Marks the level completed and saves.
  void LevelComplete(const std::string& levelId);
  void LevelComplete(const Engine::GameObject* levelTemplate) {
    LevelComplete(LevelTemplateRef::NameOf(levelTemplate));
  }

  // Completed levels of every group, open or not, and of the daily group. A level listed
  // twice in the catalogue counts once.
  int32_t GetCompletedLevelCount();
  // Levels of the open groups plus the daily levels open now: what the gallery shows, so the
  // completed count read against it never runs ahead on the first day or goes below 0 with
  // the clock set back.
  int32_t GetAvailableLevelCount();

  bool IsLevelGroupUnlocked(const LevelGroup& group);
  // Completed levels stay open; the level's group is not consulted.
  bool IsLevelUnlocked(const LevelDef& levelDef);

  // Buys a gem-priced level or group. True when it is bought now or was open already (then
  // nothing is spent); false, with nothing changed, when the item is not for sale or the
  // gems do not suffice.
  bool TryUnlockLevelWithCurrency(const LevelDef& levelDef);
  bool TryUnlockLevelGroupWithCurrency(const LevelGroup& levelGroup);

  // The gem balance and its two movements (each saves and raises onCurrenciesChanged).
  int64_t GetCurrencies();
  void WinCurrencies(int64_t count);
  // Takes nothing when the balance is too small; the save and the event happen anyway.
  void LoseCurrencies(int64_t count);

private:
  SavedData& Data() { return savedDataController->SavedData(); }
  bool ConditionUnlocked(const UnlockCondition& condition);
  // Pays `price` and records the purchase in one save, so that a crash can never keep the
  // gems without the item.
  void PayAndRecord(int32_t price, std::vector<std::string>& purchases, const std::string& name);
};
