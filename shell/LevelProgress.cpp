/*
 * Answers what is completed, open or affordable by combining the catalogue with the saved record,
 * and writes completions, purchases and gem movements back to it. Group and level checks handle
 * bought items themselves and pass other conditions to one shared rule, which may count completed
 * levels over the whole catalogue. A purchase runs in a fixed order: check, pay, record, save,
 * then raise events, so listeners find the record already up to date.
 */
#include "shell/LevelProgress.h"

#include <algorithm>
#include <unordered_set>

#include "engine/base/Log.h"
#include "shell/SavedDataTU.h"

namespace {
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A negative price would pay the player for buying; it is a broken value like an unreadable
// one, and costs nothing.
int32_t PriceOf(const UnlockCondition& condition) { return std::max(0, condition.GetIntValue()); }
}  // namespace

// Looks the level up and adds a blank record when there is none, so even a plain completion query
// can grow the record in memory. The empty id is refused first, otherwise all unnamed levels would
// share one record.
SavedLevelData* LevelProgress::GetSavedLevelData(const std::string& levelId) {
  if (levelId.empty()) return nullptr;
  SavedData& data = Data();
  if (SavedLevelData* found = data.GetSavedLevelData(levelId)) return found;
  return data.AddSavedLevelData(std::make_shared<SavedLevelData>(levelId));
}

bool LevelProgress::WasLevelCompleted(const std::string& levelId) {
  SavedLevelData* record = GetSavedLevelData(levelId);
  return record && record->completed;
}

void LevelProgress::LevelComplete(const std::string& levelId) {
  SavedLevelData* record = GetSavedLevelData(levelId);
  if (!record) {
    Engine::Log::Error("LevelComplete: the level names no template");
    return;
  }
  record->completed = true;
  savedDataController->SaveData();
}

int32_t LevelProgress::GetCompletedLevelCount() {
  if (!metaDef) return 0;
  std::unordered_set<std::string> counted;
  int32_t count = 0;
  auto countGroup = [&](const LevelGroup& group) {
    // Completion is tested before the insert, so the set holds only counted ids. With A and B
    // completed and A listed again in the daily group, the second insert of A fails and the count
    // stays 2.
    for (const LevelDef& level : group.levels)
      if (WasLevelCompleted(level.LevelId()) && counted.insert(level.LevelId()).second) ++count;
  };
  for (const auto& group : metaDef->levelsGroups)
    if (group) countGroup(*group);
  if (metaDef->dailyLevelGroup) countGroup(*metaDef->dailyLevelGroup);
  return count;
}

int32_t LevelProgress::GetAvailableLevelCount() {
  if (!metaDef) return 0;
  int32_t count = 0;
  for (const auto& group : metaDef->levelsGroups)
    if (group && IsLevelGroupUnlocked(*group)) count += int32_t(group->levels.size());
  // The daily group adds its open days, not its size. Open groups of 10 and 5 levels with 3 daily
  // levels open give 18; a negative day count adds 0.
  if (metaDef->dailyLevelGroup && getOpenDailyLevelCount && IsLevelGroupUnlocked(*metaDef->dailyLevelGroup))
    count += std::max(0, getOpenDailyLevelCount());
  return count;
}

bool LevelProgress::ConditionUnlocked(const UnlockCondition& condition) {
  switch (condition.type) {
    case UnlockConditionType::UNLOCKED:
    case UnlockConditionType::RV:
      return true;
    case UnlockConditionType::LEVEL_COUNT:
      // A value of 5 stays closed at 4 completed levels and opens at the fifth. The count is made
      // afresh here, walking the catalogue each time.
      return GetCompletedLevelCount() >= condition.GetIntValue();
    case UnlockConditionType::CURRENCY:
      return false;  // bought items are recognised by the callers
  }
  // Reached only by a type value outside the cases above, which counts as open.
  return true;
}

bool LevelProgress::IsLevelGroupUnlocked(const LevelGroup& group) {
  if (group.condition.type == UnlockConditionType::CURRENCY)
    return Contains(Data().purchasedLevelGroupNames, group.name);
  return ConditionUnlocked(group.condition);
}

bool LevelProgress::IsLevelUnlocked(const LevelDef& levelDef) {
  if (WasLevelCompleted(levelDef.LevelId())) return true;
  if (levelDef.condition.type == UnlockConditionType::CURRENCY)
    return Contains(Data().purchasedLevelNames, levelDef.LevelId());
  return ConditionUnlocked(levelDef.condition);
}

// The caller must have checked the balance: the name is recorded without looking at the outcome of
// the payment. The event comes last so that its listeners see both the new balance and the
// purchase.
void LevelProgress::PayAndRecord(int32_t price, std::vector<std::string>& purchases, const std::string& name) {
  Data().inventory.PayCost(SavedDataTU(SavedDataTUType::CURRENCY, price));
  purchases.push_back(name);
  savedDataController->SaveData();
  onCurrenciesChanged.Invoke();
}

bool LevelProgress::TryUnlockLevelWithCurrency(const LevelDef& levelDef) {
  if (levelDef.condition.type != UnlockConditionType::CURRENCY) return false;
  if (IsLevelUnlocked(levelDef)) return true;
  const std::string& name = levelDef.LevelId();
  // An empty name could not identify the purchase later, so it is turned down before any gems are
  // taken.
  if (name.empty()) return false;
  int32_t price = PriceOf(levelDef.condition);
  if (GetCurrencies() < price) return false;
  PayAndRecord(price, Data().purchasedLevelNames, name);
  onBuyWithCurrencyCallback.Invoke(ResourceItemType::Level, name, price);
  // Loaded only after the purchase is saved: if the template cannot be had, both events carry null
  // but the level stays bought.
  Engine::GameObject* levelTemplate = levelDef.template_.Get();
  onLevelBought.Invoke(levelTemplate);
  onLevelUpdated.Invoke(levelTemplate);
  return true;
}

bool LevelProgress::TryUnlockLevelGroupWithCurrency(const LevelGroup& levelGroup) {
  if (levelGroup.condition.type != UnlockConditionType::CURRENCY) return false;
  if (IsLevelGroupUnlocked(levelGroup)) return true;
  int32_t price = PriceOf(levelGroup.condition);
  if (GetCurrencies() < price) return false;
  PayAndRecord(price, Data().purchasedLevelGroupNames, levelGroup.name);
  onBuyWithCurrencyCallback.Invoke(ResourceItemType::LevelGroup, levelGroup.name, price);
  onLevelListUpdated.Invoke();
  return true;
}

int64_t LevelProgress::GetCurrencies() { return Data().inventory.GetCount(SavedDataTUType::CURRENCY); }

void LevelProgress::WinCurrencies(int64_t count) {
  Data().inventory.AddReward(SavedDataTUType::CURRENCY, count);
  savedDataController->SaveData();
  onCurrenciesChanged.Invoke();
}

void LevelProgress::LoseCurrencies(int64_t count) {
  Data().inventory.PayCost(Kesto::Toolkit::Inventory::TransactionUnit<SavedDataTUType>(SavedDataTUType::CURRENCY, count));
  savedDataController->SaveData();
  onCurrenciesChanged.Invoke();
}
