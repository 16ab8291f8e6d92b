#pragma once
// Everything the player has earned and chosen: one record, written whole after every change.
// Reach it through the SavedDataController, never keep a copy.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/SavedDataInventory.h"
#include "shell/SavedLevelData.h"
#include "toolkit/data/JsonValue.h"

class SavedData {
public:
  SavedDataInventory inventory;
  // Shared so that the index and the list hold the very same records: a caller that marks a
  // looked-up level completed changes what is written.
  std::vector<std::shared_ptr<SavedLevelData>> levels;
  // Run-time index of `levels` by levelId, built on the first lookup; never written.
  std::unordered_map<std::string, std::shared_ptr<SavedLevelData>> levels_dict;
  int64_t installDate = 0;  // ticks; 0 = not recorded yet
  std::vector<std::string> purchasedLevelNames;
  std::vector<std::string> purchasedLevelGroupNames;
  bool vibrationEnabled = true;
  bool audioEnabled = true;
  int32_t rateAskedLevel = -1;  // -1 never asked, -2 accepted, else completed count when shown
  bool hasAskedNotificationPermission = false;

  SavedData() = default;
  // A copy would share its level records with the original; the record is never copied.
  SavedData(const SavedData&) = delete;
  SavedData& operator=(const SavedData&) = delete;

  // The record of the level, or null. Builds the index from `levels` when it is empty; for a
  // repeated id the later record wins.
  SavedLevelData* GetSavedLevelData(const std::string& levelId);
  // Appends the record and indexes it; returns it. Null is refused (logged).
  SavedLevelData* AddSavedLevelData(std::shared_ptr<SavedLevelData> levelData);

private:
  void FillIndexIfEmpty();
};

void ToJson(Kesto::Toolkit::Json& j, const SavedData& data);
void FromJson(const Kesto::Toolkit::Json& j, SavedData& data);
